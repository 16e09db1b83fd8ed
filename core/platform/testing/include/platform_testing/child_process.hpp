#pragma once

// Test support: a real child process on real pipes, driven synchronously with
// time limits, so that a test can play the parent of a program.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/io_error.hpp"
#include "platform/unique_fd.hpp"

namespace platform_testing {

// Generous: a loaded CI machine under the sanitizers is slow.
inline constexpr std::chrono::seconds kPatience{60};

class ChildProcess {
 public:
  // Starts `program` with `arguments`, with pipes on its standard input,
  // output and error and the default action for SIGPIPE.
  [[nodiscard]] static std::expected<ChildProcess, platform::IoError> start(
      const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // Kills and reaps the child if it is still there: a test leaves no process
  // behind.
  ~ChildProcess();

  // Writes every byte to the child's standard input.
  [[nodiscard]] std::expected<void, platform::IoError> write_stdin(std::span<const std::uint8_t> bytes);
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
  // is returned as it is.
  [[nodiscard]] std::optional<std::string> read_stderr_line(std::chrono::milliseconds patience = kPatience);
  // The remaining lines of standard error, up to its end.
  [[nodiscard]] std::vector<std::string> read_stderr_lines(std::chrono::milliseconds patience = kPatience);

  // Waits for the child to end: its exit code, or 128 + the signal that ended
  // it; nothing when the time runs out.
  [[nodiscard]] std::optional<int> wait(std::chrono::milliseconds patience = kPatience);

 private:
  ChildProcess(pid_t pid, platform::UniqueFd in, platform::UniqueFd out, platform::UniqueFd err)
      : pid_(pid), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {}

  pid_t pid_;
  bool reaped_ = false;
  int status_ = 0;
  platform::UniqueFd stdin_;
  platform::UniqueFd stdout_;
  platform::UniqueFd stderr_;
  std::string stderr_pending_;
};

}  // namespace platform_testing
