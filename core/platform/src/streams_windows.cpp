/*
 * Does blocking and asynchronous byte transfer on Windows handles. PipeStream lets its asio pipe
 * object wait, through async_read_some and async_write_some. StdStream copies each transfer
 * through a buffer from transfer_buffer and runs read_once or write_all, which call ReadFile and
 * WriteFile, on the runtime's pool through run_blocking. Every transfer is capped at kMaxTransfer,
 * and a broken pipe on reading is taken as the end.
 */
#include "platform/streams.hpp"

#include <asio/error.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "asio_error.hpp"
#include "std_io_os.hpp"

namespace platform {
namespace {

// ReadFile and WriteFile count in a 32-bit DWORD, so a larger size is cut to DWORD's maximum. For
// 5 GiB, one call moves at most about 4 GiB, and write_all loops for the rest.
DWORD chunk_size(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

}  // namespace

namespace detail {

std::expected<std::size_t, IoError> read_once(RawHandle handle, std::uint8_t* data, std::size_t size) {
  DWORD count = 0;
  if (!::ReadFile(handle, data, chunk_size(size), &count, nullptr)) {
    // A pipe whose writing end has closed.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return std::unexpected(IoError::last_os_error());
  }
  return count;
}

// Loops until all `size` bytes are out, going on from data + written. A call that succeeds but
// moves nothing gives WriteZero, as the loop would otherwise never end. On success it returns
// `size`, never a partial count.
std::expected<std::size_t, IoError> write_all(RawHandle handle, const std::uint8_t* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    DWORD count = 0;
    if (!::WriteFile(handle, data + written, chunk_size(size - written), &count, nullptr)) {
      return std::unexpected(IoError::last_os_error());
    }
    if (count == 0) return std::unexpected(IoError::from_kind(IoErrorKind::WriteZero, "failed to write whole buffer"));
    written += count;
  }
  return size;
}

}  // namespace detail

// Windows has no SIGPIPE; a write with no reader fails with an error instead.
void ignore_broken_pipe_signal() {}

// Binary mode stops the C runtime from translating line ends on the three standard streams; any
// failure is ignored.
void use_binary_standard_streams() {
  (void)::_setmode(::_fileno(stdin), _O_BINARY);
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
}

// release runs only after a successful assign, so on failure `end` keeps the handle and closes it.
PipeStream::PipeStream(Runtime& runtime, PipeEnd end) : pipe_(runtime.io()) {
  asio::error_code error;
  pipe_.assign(end.get(), error);
  if (error) {
    setup_error_ = detail::from_asio(error);
    return;
  }
  (void)end.release();
}

asio::awaitable<std::expected<std::size_t, IoError>> PipeStream::read_some(std::span<std::uint8_t> buffer) {
  if (setup_error_) co_return std::unexpected(*setup_error_);
  asio::error_code error;
  const std::size_t count = co_await pipe_.async_read_some(
      asio::buffer(buffer.data(), std::min(buffer.size(), kMaxTransfer)),
      asio::redirect_error(asio::use_awaitable, error));
  // A pipe whose writing end has closed reports a broken pipe.
  if (error == asio::error::eof || error == asio::error::broken_pipe) co_return 0;
  if (error) co_return std::unexpected(detail::from_asio(error));
  co_return count;
}

asio::awaitable<std::expected<std::size_t, IoError>> PipeStream::write_some(std::span<const std::uint8_t> bytes) {
  if (setup_error_) co_return std::unexpected(*setup_error_);
  asio::error_code error;
  const std::size_t count = co_await pipe_.async_write_some(
      asio::buffer(bytes.data(), std::min(bytes.size(), kMaxTransfer)),
      asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return std::unexpected(detail::from_asio(error));
  co_return count;
}

// The job reads into its own copy of `chunk`, never into the caller's buffer, from the pool
// thread. Only on success are *count bytes copied back; on end that is 0.
asio::awaitable<std::expected<std::size_t, IoError>> StdStream::read_some(std::span<std::uint8_t> buffer) {
  const std::size_t size = std::min(buffer.size(), kMaxTransfer);
  auto chunk = transfer_buffer(size);
  auto job = [handle = handle_, chunk, size] { return detail::read_once(handle, chunk->data(), size); };
  auto count = co_await runtime_->run_blocking(std::move(job));
  if (count) std::copy_n(chunk->begin(), *count, buffer.begin());
  co_return count;
}

// The bytes are copied into `chunk` before the job starts, so the job never touches `bytes`.
// write_all gives either all `size` bytes or an error, and the caller loops for anything beyond
// kMaxTransfer.
asio::awaitable<std::expected<std::size_t, IoError>> StdStream::write_some(std::span<const std::uint8_t> bytes) {
  const std::size_t size = std::min(bytes.size(), kMaxTransfer);
  auto chunk = transfer_buffer(size);
  std::copy_n(bytes.begin(), size, chunk->begin());
  auto job = [handle = handle_, chunk, size] { return detail::write_all(handle, chunk->data(), size); };
  co_return co_await runtime_->run_blocking(std::move(job));
}

StdStream StdStream::input(Runtime& runtime) { return StdStream(runtime, ::GetStdHandle(STD_INPUT_HANDLE)); }

StdStream StdStream::output(Runtime& runtime) { return StdStream(runtime, ::GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace platform
