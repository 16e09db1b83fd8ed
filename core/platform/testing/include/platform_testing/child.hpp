#pragma once

// POSIX only.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.hpp"
#include "platform_testing/pipe.hpp"
#include "platform_testing/processes.hpp"

namespace platform::testing {

// Reads up to and including the next line feed, or to the end; aborts on
// failure.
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
class SpawnedProgram {
 public:
  [[nodiscard]] static SpawnedProgram start(const std::string& path);
  SpawnedProgram(SpawnedProgram&& other) noexcept;
  SpawnedProgram& operator=(SpawnedProgram&&) = delete;
  ~SpawnedProgram();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // Our ends: the program's standard input (write) and output (read).
  UniqueFd stdin_pipe;
  UniqueFd stdout_pipe;

  // Waits for the exit up to `limit`: its exit code, or 128 + the signal
  // that ended it; nothing when it is still running.
  [[nodiscard]] std::optional<int> wait_for(std::chrono::milliseconds limit);

 private:
  explicit SpawnedProgram(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

}  // namespace platform::testing
