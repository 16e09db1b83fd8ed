// Stands in for the generator in the manager's tests. Each run appends its
// process id as a line to ./fake_quorvin_runs in its working directory, then
// behaves as the entry of the comma-separated FAKE_QUORVIN_PLAN for this run
// (counting from the first line of that file; the last entry repeats):
//   exit0, exit1  exits with that status at once
//   kill          ends itself with SIGKILL
//   stdin         reads its standard input until the input ends, exits 0
//   exposed       does so with SIGINT and SIGUSR1 unblocked, so that a SIGINT
//                 acts as the disposition it started with says
//   hold          waits for SIGUSR1, exits 0
//   interrupted   waits for SIGINT, then until its parent no longer catches
//                 SIGINT, then ends by SIGINT
//   outlive       waits as `interrupted` does, then appends "released" to
//                 ./fake_quorvin_events, reads its input until it ends and
//                 exits 0
//   answer:HEX    for each request packet until its input ends: appends the
//                 packet in hex as a line to ./fake_quorvin_packets, then
//                 writes the bytes HEX on standard output; exits 0
//   last:HEX      does so for one request, then exits 0
// It writes nothing on standard error, nor on standard output but HEX.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_plan.hpp"
#include "signal_status.hpp"

namespace {

constexpr int kFailure = 70;

void wait_for_signal(int number) {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, number);
  int received = 0;
  ::sigwait(&set, &received);
}

int read_input_to_end() {
  char buffer[256];
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count == 0) return 0;
    if (count < 0) return kFailure;
  }
}

bool read_exact(std::string& bytes, std::size_t count) {
  char buffer[256];
  while (count > 0) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, std::min(count, sizeof buffer));
    if (got <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(got));
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

// One whole packet from standard input, or nothing at its end.
std::optional<std::string> read_packet() {
  std::string packet;
  if (!read_exact(packet, 8)) return std::nullopt;
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(packet[static_cast<std::size_t>(i)]);
  if (!read_exact(packet, length)) return std::nullopt;
  return packet;
}

std::string to_hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

int answer(const std::string& reply_hex, bool once) {
  const std::string reply = from_hex(reply_hex);
  for (;;) {
    const auto packet = read_packet();
    if (!packet) return 0;
    std::ofstream("fake_quorvin_packets", std::ios::app) << to_hex(*packet) << '\n' << std::flush;
    if (::write(STDOUT_FILENO, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) return kFailure;
    if (once) return 0;
  }
}

// The manager's Ctrl-C task has finished once it has let go of SIGINT.
void wait_until_parent_lets_go_of_interrupt() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (tessal::testing::catches_signal(::getppid(), SIGINT)) {
    if (std::chrono::steady_clock::now() > deadline) std::_Exit(kFailure);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void end_by_interrupt() {
  ::signal(SIGINT, SIG_DFL);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, SIGINT);
  ::raise(SIGINT);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

int main() {
  // Blocked before the run is recorded, so that a test that has seen the
  // record can signal at once.
  sigset_t blocked;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGINT);
  ::sigaddset(&blocked, SIGUSR1);
  sigset_t started_with;
  ::sigprocmask(SIG_BLOCK, &blocked, &started_with);

  const std::string behaviour = tessal::testing::planned_behaviour();
  tessal::testing::record_run(static_cast<unsigned long>(::getpid()));
  if (behaviour.empty()) return kFailure;

  if (behaviour == "exit0") return 0;
  if (behaviour == "exit1") return 1;
  if (behaviour == "kill") ::raise(SIGKILL);
  if (behaviour == "stdin") return read_input_to_end();
  if (behaviour == "exposed") {
    ::sigprocmask(SIG_SETMASK, &started_with, nullptr);
    return read_input_to_end();
  }
  if (behaviour == "hold") {
    wait_for_signal(SIGUSR1);
    return 0;
  }
  if (behaviour.starts_with("answer:")) return answer(behaviour.substr(7), false);
  if (behaviour.starts_with("last:")) return answer(behaviour.substr(5), true);
  if (behaviour == "interrupted" || behaviour == "outlive") {
    wait_for_signal(SIGINT);
    wait_until_parent_lets_go_of_interrupt();
    if (behaviour == "interrupted") end_by_interrupt();
    std::ofstream("fake_quorvin_events", std::ios::app) << "released\n" << std::flush;
    return read_input_to_end();
  }
  return kFailure;
}
