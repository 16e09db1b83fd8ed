// Stands in for the generator in the manager's tests. Each run appends its
// process id as a line to ./fake_quorvin_runs in its working directory, then
// behaves as the entry of the comma-separated FAKE_QUORVIN_PLAN for this run
// (counting from the first line of that file; the last entry repeats):
//   exit0, exit1  exits with that status at once
//   kill          ends itself with SIGKILL
//   stdin         reads its standard input until the input ends, exits 0
//   exposed       does so with SIGINT unblocked, so that a SIGINT
//                 acts as the disposition it started with says
//   hold          waits until the file ./release exists, exits 0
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

#include "fake_exchange.hpp"
#include "fake_plan.hpp"
#include "signal_status.hpp"

namespace {

using tessal::testing::kFakeFailure;
using tessal::testing::read_input_to_end;

void wait_for_signal(int number) {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, number);
  int received = 0;
  ::sigwait(&set, &received);
}

// The manager's Ctrl-C task has finished once it has let go of SIGINT.
void wait_until_parent_lets_go_of_interrupt() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (tessal::testing::catches_signal(::getppid(), SIGINT)) {
    if (std::chrono::steady_clock::now() > deadline) std::_Exit(kFakeFailure);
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

namespace tessal::testing {

long read_input(char* buffer, std::size_t size) { return ::read(STDIN_FILENO, buffer, size); }

bool write_output(const std::string& bytes) {
  return ::write(STDOUT_FILENO, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace tessal::testing

int main() {
  // Blocked before the run is recorded, so that a test that has seen the
  // record can signal at once.
  sigset_t blocked;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGINT);
  sigset_t started_with;
  ::sigprocmask(SIG_BLOCK, &blocked, &started_with);

  const std::string behaviour = tessal::testing::planned_behaviour();
  tessal::testing::record_run(static_cast<unsigned long>(::getpid()));
  if (behaviour.empty()) return kFakeFailure;

  if (behaviour == "exit0") return 0;
  if (behaviour == "exit1") return 1;
  if (behaviour == "kill") ::raise(SIGKILL);
  if (behaviour == "stdin") return read_input_to_end();
  if (behaviour == "exposed") {
    ::sigprocmask(SIG_SETMASK, &started_with, nullptr);
    return read_input_to_end();
  }
  if (behaviour == "hold") {
    tessal::testing::wait_for_release();
    return 0;
  }
  if (behaviour.starts_with("answer:")) return tessal::testing::answer(behaviour.substr(7), false);
  if (behaviour.starts_with("last:")) return tessal::testing::answer(behaviour.substr(5), true);
  if (behaviour == "interrupted" || behaviour == "outlive") {
    wait_for_signal(SIGINT);
    wait_until_parent_lets_go_of_interrupt();
    if (behaviour == "interrupted") end_by_interrupt();
    std::ofstream("fake_quorvin_events", std::ios::app) << "released\n" << std::flush;
    return read_input_to_end();
  }
  return kFakeFailure;
}
