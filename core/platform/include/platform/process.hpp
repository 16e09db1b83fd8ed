#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "platform/io_error.hpp"
#include "platform/native_handle.hpp"
#include "platform/runtime.hpp"
#include "platform/streams.hpp"

namespace platform {

// Puts SIGCHLD back to its default disposition, whatever the process was
// started with: ignored, the kernel would reap our children itself, so that
// Child::wait found nothing and a child's pid could be reused before we open
// it. Process-wide, idempotent; Runtime::create calls it, before any child
// can be started. Windows has no such signal: there it does nothing.
void keep_ended_children();

// A started child process with our ends of its standard input and output.
// Releasing the object closes what it still holds and leaves the process
// running: nothing here ever stops a child.
class Child {
 public:
  // Starts `program`, exactly as given, with no arguments. Its standard input
  // and output are new pipes whose other ends this object holds; standard
  // error, environment, working directory, process group and session are
  // inherited. Every signal starts at its default disposition and unblocked,
  // whatever we ignore or block (a launcher's ignored SIGINT is not passed
  // on). A program that cannot be executed (missing, not executable,
  // not a program) fails here with the error of the exec. On Windows the
  // child shares our console (and so its Ctrl-C), inherits only its three
  // standard handles, and the program started is `program` with ".exe"
  // appended when that is a file, else `program` as written.
  [[nodiscard]] static std::expected<Child, IoError> spawn(Runtime& runtime, const std::filesystem::path& program);

  // Each end can be taken once; afterwards the object no longer holds it.
  [[nodiscard]] std::optional<PipeStream> take_stdin();
  [[nodiscard]] std::optional<PipeStream> take_stdout();

  [[nodiscard]] int pid() const { return pid_; }

  // Closes a standard input that the object still holds, then waits for the
  // process to end without blocking the thread. The result is its exit
  // status, or 128 + the signal number when a signal ended it; on Windows its
  // 32-bit exit code as it is (0xC000013A after a Ctrl-C, for one). An
  // interrupt wait on the same io_context with an interrupt in hand finishes
  // first (see wait_for_interrupt).
  [[nodiscard]] asio::awaitable<std::expected<std::uint32_t, IoError>> wait();

 private:
  Child(int pid, detail::AsyncProcess pidfd, PipeStream stdin_end, PipeStream stdout_end);

  int pid_;
  // A pidfd; on Windows the process handle.
  detail::AsyncProcess pidfd_;
  std::optional<PipeStream> stdin_;
  std::optional<PipeStream> stdout_;
  std::optional<std::uint32_t> status_;
};

}  // namespace platform
