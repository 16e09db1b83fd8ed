#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/native_handle.hpp"
#include "platform_testing/processes.hpp"

#if !defined(_WIN32)
#include <sys/types.h>
#endif

namespace platform::testing {

namespace detail {
#if defined(_WIN32)
// The process handle, from which its exit code is read.
struct ChildProcessState {
  UniqueHandle handle;
};
#else
struct ChildProcessState {
  pid_t pid = -1;
  // Once reaped, how it ended.
  std::optional<int> code;
};
#endif
}  // namespace detail

// A program under test, started with pipes on all three standard streams and
// driven from the test with time limits, so that the test plays its parent.
// Killed and reaped when the object ends if it is still there.
class ChildProcess {
 public:
  // Starts `program` with `arguments`; aborts on failure.
  [[nodiscard]] static ChildProcess start(const std::string& program, const std::vector<std::string>& arguments = {});

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  // Writes every byte to the child's standard input; false when the child no
  // longer reads it.
  [[nodiscard]] bool write_stdin(std::span<const std::uint8_t> bytes);
  void close_stdin();
  // Closes our end of the child's standard output: its next write fails.
  void close_stdout();

  // Exactly `count` bytes of standard output, or fewer when it ends first or
  // the time runs out.
  [[nodiscard]] std::vector<std::uint8_t> read_stdout(std::size_t count,
                                                      std::chrono::milliseconds patience = kPatience);
  // Standard output up to its end (or until the time runs out).
  [[nodiscard]] std::vector<std::uint8_t> read_stdout_to_end(std::chrono::milliseconds patience = kPatience);
  // The next line of standard error without its line feed; nothing when the
  // stream ends or the time runs out first. A last line without a line feed
  // comes as it is.
  [[nodiscard]] std::optional<std::string> read_stderr_line(std::chrono::milliseconds patience = kPatience);
  // The lines of standard error up to its end.
  [[nodiscard]] std::vector<std::string> read_stderr_lines(std::chrono::milliseconds patience = kPatience);

  // Waits for the child to end: its exit code, or 128 + the signal that ended
  // it (on Windows the exit code as an int); nothing when the time runs out.
  [[nodiscard]] std::optional<int> wait(std::chrono::milliseconds patience = kPatience);

 private:
  ChildProcess(detail::ChildProcessState process, PipeEnd in, PipeEnd out, PipeEnd err)
      : process_(std::move(process)), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {}

  detail::ChildProcessState process_;
  PipeEnd stdin_;
  PipeEnd stdout_;
  PipeEnd stderr_;
  std::string stderr_pending_;
};

}  // namespace platform::testing
