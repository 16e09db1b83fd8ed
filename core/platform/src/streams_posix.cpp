#include "platform/streams.hpp"

#include <signal.h>
#include <unistd.h>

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

}  // namespace

namespace detail {

std::expected<std::size_t, IoError> read_once(StdHandle fd, std::uint8_t* data, std::size_t size) {
  const ssize_t count = retry_interrupted([&] { return ::read(fd, data, size); });
  if (count < 0) return std::unexpected(IoError::last_os_error());
  return static_cast<std::size_t>(count);
}

std::expected<std::size_t, IoError> write_all(StdHandle fd, const std::uint8_t* data, std::size_t size) {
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
  pipe_.native_non_blocking(true, error);
  if (error) setup_error_ = detail::from_asio(error);
}

StdStream StdStream::input(Runtime& runtime) { return StdStream(runtime, STDIN_FILENO); }

StdStream StdStream::output(Runtime& runtime) { return StdStream(runtime, STDOUT_FILENO); }

}  // namespace platform
