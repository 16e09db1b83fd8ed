#include "platform/streams.hpp"

#include <asio/error.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "asio_error.hpp"
#include "std_io_os.hpp"

namespace platform {
namespace {

// The one place that retries a system call interrupted by a signal.
template <typename Call>
ssize_t retry_interrupted(Call call) {
  ssize_t result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// Makes the non-blocking system call at once, and waits on the reactor only
// when it would block: a transfer that can go ahead costs one system call.
template <typename Call>
asio::awaitable<std::expected<std::size_t, IoError>> transfer_when_ready(asio::posix::stream_descriptor& descriptor,
                                                                         asio::posix::descriptor_base::wait_type wait,
                                                                         Call call) {
  for (;;) {
    const ssize_t count = retry_interrupted(call);
    if (count >= 0) co_return static_cast<std::size_t>(count);
    if (errno != EAGAIN && errno != EWOULDBLOCK) co_return std::unexpected(IoError::last_os_error());
    // Only this thread runs the io_context, so no readiness edge can be
    // taken between the call above and the wait.
    asio::error_code error;
    co_await descriptor.async_wait(wait, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return std::unexpected(detail::from_asio(error));
  }
}

}  // namespace

namespace detail {

std::expected<std::size_t, IoError> read_once(RawHandle fd, std::uint8_t* data, std::size_t size) {
  const ssize_t count = retry_interrupted([&] { return ::read(fd, data, size); });
  if (count < 0) return std::unexpected(IoError::last_os_error());
  return static_cast<std::size_t>(count);
}

std::expected<std::size_t, IoError> write_all(RawHandle fd, const std::uint8_t* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = retry_interrupted([&] { return ::write(fd, data + written, size - written); });
    if (count < 0) return std::unexpected(IoError::last_os_error());
    if (count == 0) return std::unexpected(IoError::from_kind(IoErrorKind::WriteZero, "failed to write whole buffer"));
    written += static_cast<std::size_t>(count);
  }
  return size;
}

}  // namespace detail

void ignore_broken_pipe_signal() { ::signal(SIGPIPE, SIG_IGN); }

void use_binary_standard_streams() {}

PipeStream::PipeStream(Runtime& runtime, PipeEnd fd) : pipe_(runtime.io()) {
  asio::error_code error;
  pipe_.assign(fd.get(), error);
  if (error) {
    setup_error_ = detail::from_asio(error);
    return;
  }
  (void)fd.release();
  // Best effort: a pipe of the default size works as well, only slower.
  (void)::fcntl(pipe_.native_handle(), F_SETPIPE_SZ, kPipeCapacity);
  pipe_.native_non_blocking(true, error);
  if (error) setup_error_ = detail::from_asio(error);
}

asio::awaitable<std::expected<std::size_t, IoError>> PipeStream::read_some(std::span<std::uint8_t> buffer) {
  if (setup_error_) co_return std::unexpected(*setup_error_);
  auto call = [fd = pipe_.native_handle(), buffer] {
    return ::read(fd, buffer.data(), std::min(buffer.size(), kMaxTransfer));
  };
  co_return co_await transfer_when_ready(pipe_, asio::posix::descriptor_base::wait_read, std::move(call));
}

asio::awaitable<std::expected<std::size_t, IoError>> PipeStream::write_some(std::span<const std::uint8_t> bytes) {
  if (setup_error_) co_return std::unexpected(*setup_error_);
  auto call = [fd = pipe_.native_handle(), bytes] {
    return ::write(fd, bytes.data(), std::min(bytes.size(), kMaxTransfer));
  };
  co_return co_await transfer_when_ready(pipe_, asio::posix::descriptor_base::wait_write, std::move(call));
}

StdStream StdStream::input(Runtime& runtime) { return StdStream(runtime, STDIN_FILENO); }

StdStream StdStream::output(Runtime& runtime) { return StdStream(runtime, STDOUT_FILENO); }

}  // namespace platform
