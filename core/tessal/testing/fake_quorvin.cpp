// Stands in for the generator in the manager's tests. Each run appends its
// process id as a line to ./fake_quorvin_runs in its working directory, then
// behaves as the entry of the comma-separated FAKE_QUORVIN_PLAN for this run
// (counting from the first line of that file; the last entry repeats):
//   exit0, exit1  exits with that status at once
//   kill          ends itself with SIGKILL
//   stdin         reads its standard input until the input ends, exits 0
//   hold          waits for SIGUSR1, exits 0
//   interrupted   waits for SIGINT, then until its parent no longer catches
//                 SIGINT, then ends by SIGINT
//   outlive       waits as `interrupted` does, then appends "released" to
//                 ./fake_quorvin_events, reads its input until it ends and
//                 exits 0
// It writes nothing on standard output or standard error.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);

  const std::string behaviour = tessal::testing::planned_behaviour();
  tessal::testing::record_run(static_cast<unsigned long>(::getpid()));
  if (behaviour.empty()) return kFailure;

  if (behaviour == "exit0") return 0;
  if (behaviour == "exit1") return 1;
  if (behaviour == "kill") ::raise(SIGKILL);
  if (behaviour == "stdin") return read_input_to_end();
  if (behaviour == "hold") {
    wait_for_signal(SIGUSR1);
    return 0;
  }
  if (behaviour == "interrupted" || behaviour == "outlive") {
    wait_for_signal(SIGINT);
    wait_until_parent_lets_go_of_interrupt();
    if (behaviour == "interrupted") end_by_interrupt();
    std::ofstream("fake_quorvin_events", std::ios::app) << "released\n" << std::flush;
    return read_input_to_end();
  }
  return kFailure;
}
