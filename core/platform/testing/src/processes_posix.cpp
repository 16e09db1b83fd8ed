/*
 * Waits for, kills and identifies processes and sets environment variables on POSIX. The waits
 * reap the child, so its exit code can be read only once.
 */
#include "platform_testing/processes.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "retry_posix.hpp"

namespace platform::testing {

using platform::detail::retry_on_interrupt;

// Polls every 10 ms, and always at least once even with no patience. Returns nothing on timeout or
// when waitpid fails, as it does for a child already reaped.
std::optional<int> wait_process(int pid, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    int status = 0;
    const pid_t done = retry_on_interrupt([&] { return ::waitpid(pid, &status, WNOHANG); });
    if (done < 0) return std::nullopt;
    // A signal gives 128 plus its number: SIGKILL, which is 9, gives 137.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A running child is killed with SIGKILL and reaped. One that has already exited is reaped by the
// first waitpid instead.
void end_process(int pid) {
  int status = 0;
  // One that has been reaped is not ours to signal: its pid may be reused.
  if (retry_on_interrupt([&] { return ::waitpid(pid, &status, WNOHANG); }) != 0) return;
  ::kill(pid, SIGKILL);
  retry_on_interrupt([&] { return ::waitpid(pid, &status, 0); });
}

int own_process_id() { return ::getpid(); }

// An empty optional removes the variable; a value overwrites any value already present.
void set_environment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace platform::testing
