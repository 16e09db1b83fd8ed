/*
 * Runs a child program over POSIX pipes for its three standard streams, and implements the POSIX
 * `timed_read` that the shared reading code uses. `start` spawns the child through `spawn` and
 * keeps our ends of the pipes. `wait` records the exit code in `process_`, because the code can be
 * collected only once. The destructor kills a child whose exit was never recorded.
 */
#include "platform_testing/child_process.hpp"

#include <poll.h>
#include <unistd.h>

#include <utility>

#include "platform/streams.hpp"
#include "platform_testing/child.hpp"
#include "retry_posix.hpp"
#include "timed_read.hpp"

namespace platform::testing {
using detail::Clock;
using platform::detail::retry_on_interrupt;

namespace detail {

// Waits with poll for at most the time left, then does one read. It returns nothing on timeout, 0
// at end of input or on any error, and otherwise the count read, which may be less than `size`.
std::optional<std::size_t> timed_read(const PipeEnd& end, std::uint8_t* into, std::size_t size,
                                      Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Checked before polling, so data already waiting is not read once the deadline has passed.
    if (left.count() <= 0) return std::nullopt;
    pollfd entry{end.get(), POLLIN, 0};
    const int ready = retry_on_interrupt([&] { return ::poll(&entry, 1, static_cast<int>(left.count())); });
    if (ready < 0) return 0;
    // poll ran out of time; the loop checks the deadline again and returns.
    if (ready == 0) continue;
    const ssize_t got = retry_on_interrupt([&] { return ::read(end.get(), into, size); });
    return got < 0 ? 0 : static_cast<std::size_t>(got);
  }
}

}  // namespace detail

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
  // Our writes to a child that has gone must fail, not end the test.
  ignore_broken_pipe_signal();
  Pipe in = make_pipe();
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  // The child gets the read end of `in` and the write ends of `out` and `err`. Those ends close
  // with this scope, so the child's exit brings end of input on our ends.
  const pid_t pid = spawn(program, arguments, in.read.get(), out.write.get(), err.write.get());
  return ChildProcess({pid, std::nullopt}, std::move(in.write), std::move(out.read), std::move(err.read));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, {})),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)),
      stderr_pending_(std::move(other.stderr_pending_)) {}

ChildProcess::~ChildProcess() {
  // A recorded code means the child is reaped already and its pid may now belong to another
  // process.
  if (process_.pid > 0 && !process_.code) end_process(process_.pid);
}

bool ChildProcess::write_stdin(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = retry_on_interrupt([&] { return ::write(stdin_.get(), bytes.data(), bytes.size()); });
    // With SIGPIPE ignored, a child that closed its input makes write fail here instead of ending
    // the test. A zero count also stops the loop, so it cannot spin.
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void ChildProcess::close_stdin() { stdin_.reset(); }

void ChildProcess::close_stdout() { stdout_.reset(); }

std::optional<int> ChildProcess::wait(std::chrono::milliseconds patience) {
  // The code is cached because waitpid fails for a child already reaped; later calls return it
  // without waiting.
  if (!process_.code) process_.code = wait_process(process_.pid, patience);
  return process_.code;
}

}  // namespace platform::testing
