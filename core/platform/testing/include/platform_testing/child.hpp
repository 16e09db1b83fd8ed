#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_fd.hpp"
#include "platform_testing/pipe.hpp"

namespace platform::testing {

// Blocking helpers for the test's side of a pipe; abort on failure.
void write_bytes(int fd, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::vector<std::uint8_t> read_to_end(int fd);
// Reads up to and including the next line feed, or to the end.
[[nodiscard]] std::string read_line(int fd);

// Starts `path` with `arguments`, the given descriptors as its standard
// input and output and, when `error` is valid, standard error (else it
// inherits ours), and the default action for SIGPIPE; its pid. Aborts on
// failure.
[[nodiscard]] pid_t spawn(const std::string& path, const std::vector<std::string>& arguments, int input, int output,
                          int error = -1);

// A helper program started with pipes as its standard input and output; it
// inherits standard error. Killed and reaped when the object ends, so that
// no test leaves a process behind.
class Child {
 public:
  [[nodiscard]] static Child start(const std::string& path);
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  ~Child();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // Our ends: the child's standard input (write) and output (read).
  UniqueFd stdin_pipe;
  UniqueFd stdout_pipe;

  // Waits for the exit, polling up to `limit`; the wait status, or nothing
  // when the child is still running.
  [[nodiscard]] std::optional<int> wait_for(std::chrono::milliseconds limit);

 private:
  explicit Child(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

}  // namespace platform::testing
