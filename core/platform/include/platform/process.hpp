#pragma once

#include <asio/awaitable.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "platform/io_error.hpp"
#include "platform/runtime.hpp"
#include "platform/streams.hpp"

namespace platform {

// A started child process with our ends of its standard input and output.
// Releasing the object closes what it still holds and leaves the process
// running: nothing here ever stops a child.
class Child {
 public:
  // Starts `program`, exactly as given, with no arguments. Its standard input
  // and output are new pipes whose other ends this object holds; standard
  // error, environment, working directory, process group and session are
  // inherited. A program that cannot be executed (missing, not executable,
  // not a program) fails here with the error of the exec.
  [[nodiscard]] static std::expected<Child, IoError> spawn(Runtime& runtime, const std::filesystem::path& program);

  // Each end can be taken once; afterwards the object no longer holds it.
  [[nodiscard]] std::optional<PipeStream> take_stdin();
  [[nodiscard]] std::optional<PipeStream> take_stdout();

  [[nodiscard]] int pid() const { return pid_; }

  // Closes a standard input that the object still holds, then waits for the
  // process to end without blocking the thread. The result is its exit
  // status, or 128 + the signal number when a signal ended it. An interrupt
  // wait on the same io_context with an interrupt in hand finishes first
  // (see wait_for_interrupt).
  [[nodiscard]] asio::awaitable<std::expected<std::uint32_t, IoError>> wait();

 private:
  Child(int pid, asio::posix::stream_descriptor pidfd, PipeStream stdin_end, PipeStream stdout_end);

  int pid_;
  asio::posix::stream_descriptor pidfd_;
  std::optional<PipeStream> stdin_;
  std::optional<PipeStream> stdout_;
  std::optional<std::uint32_t> status_;
};

}  // namespace platform
