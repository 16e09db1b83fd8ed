#pragma once

#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/io_error.hpp"
#include "platform/native_handle.hpp"
#include "platform/runtime.hpp"

namespace platform {

// The byte streams that the packet framing runs on. Each carries one transfer
// at a time, from coroutines on the run time's io_context:
//   read_some:  at most buffer.size() bytes, 0 meaning the end of the stream
//               (a pipe whose writing end has closed reads as the end);
//   write_some: accepts some of the bytes, at least one for a non-empty span
//               (possibly before the system write has finished; a failure
//               then surfaces from the next step or the flush);
//   flush:      completes once every accepted byte has reached the stream.
// A write to a pipe without a reader fails with BrokenPipe (see
// ignore_broken_pipe_signal). A stream must end before its Runtime.

// Makes a write to a pipe without a reader fail with EPIPE (BrokenPipe)
// instead of killing the process with SIGPIPE. Process-wide, inherited by
// child processes, idempotent; Runtime::create calls it. Windows has no such
// signal: there it does nothing.
void ignore_broken_pipe_signal();

// Puts the C and C++ runtime's standard input, output and error in binary
// mode, so that a line written as "...\n" ends in a single line feed.
// Process-wide, idempotent; Runtime::create calls it. POSIX streams are
// binary already: there it does nothing.
void use_binary_standard_streams();

// The most bytes that one transfer moves.
inline constexpr std::size_t kMaxTransfer = 1024 * 1024;

// The capacity that a PipeStream asks for its pipe (Linux's default limit for
// unprivileged processes).
inline constexpr int kPipeCapacity = 1024 * 1024;

// Our own end of a pipe to a child process: owned, closed when the stream
// ends. Its file description is ours alone, so it runs in non-blocking mode
// on the io_context's reactor rather than on the blocking pool: a transfer
// that can go ahead costs one system call, one that cannot waits for the
// pipe. The pipe is enlarged to kPipeCapacity where the system allows it, so
// that a large body needs fewer of those waits. On Windows the end is open
// for overlapped I/O, and each transfer is one overlapped operation that
// completes through the io_context's completion port.
class PipeStream {
 public:
  // Takes `end` over. Should it not suit the io_context, every transfer
  // reports why.
  PipeStream(Runtime& runtime, PipeEnd end);
  PipeStream(PipeStream&&) noexcept;
  PipeStream& operator=(PipeStream&&) noexcept;
  ~PipeStream();

  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> read_some(std::span<std::uint8_t> buffer);
  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> write_some(std::span<const std::uint8_t> bytes);
  // Accepted bytes are already in the pipe: completes at once.
  [[nodiscard]] asio::awaitable<std::expected<void, IoError>> flush();

 private:
  detail::AsyncPipe pipe_;
  std::optional<IoError> setup_error_;
};

// The process's inherited standard input or output: borrowed, never closed,
// never switched to non-blocking mode (its file description may be shared
// with a terminal or another process). A transfer that can go ahead runs at
// once on the calling thread, as one system call told not to wait; one that
// cannot waits on the reactor for the descriptor to become ready, or, where
// the descriptor cannot be watched or cannot be told not to wait, runs on the
// run time's blocking pool through the stream's own transfer buffer. A read
// is one system read, so nothing is read ahead and a new stream over the
// same input misses no byte. On Windows every transfer is one blocking call
// on the pool: the standard handles may be consoles, files or pipes of any
// kind.
class StdStream {
 public:
  [[nodiscard]] static StdStream input(Runtime& runtime);
  [[nodiscard]] static StdStream output(Runtime& runtime);
  StdStream(StdStream&&) noexcept = default;
  StdStream& operator=(StdStream&&) noexcept = default;

  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> read_some(std::span<std::uint8_t> buffer);
  // Accepts some of the bytes, at least one, once the system has written them.
  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> write_some(std::span<const std::uint8_t> bytes);
  // Accepted bytes are already written: completes at once.
  [[nodiscard]] asio::awaitable<std::expected<void, IoError>> flush();

 private:
  StdStream(Runtime& runtime, detail::RawHandle handle);
  // A buffer of at least `size` bytes for the next transfer.
  [[nodiscard]] std::shared_ptr<std::vector<std::uint8_t>> transfer_buffer(std::size_t size);
  enum class Readiness { Readable, Writable };
  // Waits on the reactor until the descriptor may be `readiness`; false when
  // it cannot be watched there (a regular file, say): the pool waits
  // instead. POSIX only.
  [[nodiscard]] asio::awaitable<bool> wait_ready(Readiness readiness);

  Runtime* runtime_;
  detail::RawHandle handle_;
  // Shared with the worker, which may outlive the stream when the run time
  // abandons it.
  std::shared_ptr<std::vector<std::uint8_t>> buffer_;
};

}  // namespace platform
