#include "platform/streams.hpp"

#include <asio/error.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <utility>

#include "asio_error.hpp"
#include "retry_posix.hpp"
#include "std_io_os.hpp"

namespace platform {
namespace {

// Whether a transfer on `fd` can go ahead now: poll without waiting. Any
// event counts, as an end, an error or a bad descriptor is reported at once
// by the transfer as well.
bool ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  return detail::retry_on_interrupt([&] { return ::poll(&entry, 1, 0); }) == 1 && entry.revents != 0;
}

// What a system read or write told not to wait came to: its result, or
// nullopt when it would have had to wait. `told` says whether the file said
// so itself; one that cannot (a terminal, say) is asked through poll, and a
// write to it is then made only when it fits PIPE_BUF, the room that
// readiness promises, so that a wake for readiness need not let it go ahead.
struct NoWait {
  std::optional<std::expected<std::size_t, IoError>> result;
  bool told = true;
};

template <typename Call>
NoWait transfer_if_ready(int fd, short events, std::size_t size, Call call) {
  const ssize_t count = detail::retry_on_interrupt([&] { return call(RWF_NOWAIT); });
  if (count >= 0) return {static_cast<std::size_t>(count)};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {};
  if (errno != EOPNOTSUPP) return {std::unexpected(IoError::last_os_error())};
  if ((events == POLLOUT && size > PIPE_BUF) || !ready(fd, events)) return {std::nullopt, false};
  const ssize_t waited = detail::retry_on_interrupt([&] { return call(0); });
  if (waited < 0) return {std::unexpected(IoError::last_os_error())};
  return {static_cast<std::size_t>(waited)};
}

// Makes the non-blocking system call at once, and waits on the reactor only
// when it would block: a transfer that can go ahead costs one system call.
template <typename Call>
asio::awaitable<std::expected<std::size_t, IoError>> transfer_when_ready(asio::posix::stream_descriptor& descriptor,
                                                                         asio::posix::descriptor_base::wait_type wait,
                                                                         Call call) {
  for (;;) {
    const ssize_t count = detail::retry_on_interrupt(call);
    if (count >= 0) co_return static_cast<std::size_t>(count);
    if (errno != EAGAIN && errno != EWOULDBLOCK) co_return std::unexpected(IoError::last_os_error());
    // Only this thread runs the io_context, so no readiness edge can be
    // taken between the call above and the wait.
    asio::error_code error;
    co_await descriptor.async_wait(wait, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return std::unexpected(detail::from_asio(error));
  }
}

// Epoll sets, each holding one inherited descriptor, for the reactor to watch
// in its place: the reactor makes what it watches non-blocking, which the
// inherited descriptor must never be, and epoll_ctl leaves its flags alone.
// One per descriptor and direction for the io_context's life, as the
// generator makes a stream per packet; the standard descriptors are taken to
// name the same files all that time (a set watches the file, not the number).
class Watchers : public asio::io_context::service {
 public:
  static inline asio::io_context::id id;

  explicit Watchers(asio::io_context& io) : service(io) {}

  // The service of `io`, made after the reactor so that it ends before it.
  static Watchers& of(asio::io_context& io) {
    if (!asio::has_service<Watchers>(io)) asio::posix::stream_descriptor reactor_first(io);
    return asio::use_service<Watchers>(io);
  }

  // The set watching `fd` for `events` (EPOLLIN or EPOLLOUT), or nullptr
  // when `fd` cannot be watched (a regular file, say).
  asio::posix::stream_descriptor* watcher(int fd, std::uint32_t events) {
    const std::pair key(fd, events);
    auto found = watchers_.find(key);
    if (found == watchers_.end()) found = watchers_.emplace(key, make_watcher(fd, events)).first;
    return found->second ? &*found->second : nullptr;
  }

 private:
  void shutdown() override { watchers_.clear(); }

  std::optional<asio::posix::stream_descriptor> make_watcher(int fd, std::uint32_t events) {
    UniqueFd set(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event event{};
    event.events = events;
    if (!set || ::epoll_ctl(set.get(), EPOLL_CTL_ADD, fd, &event) != 0) return std::nullopt;
    asio::posix::stream_descriptor descriptor(get_io_context());
    asio::error_code error;
    descriptor.assign(set.get(), error);
    if (error) return std::nullopt;
    (void)set.release();
    return descriptor;
  }

  std::map<std::pair<int, std::uint32_t>, std::optional<asio::posix::stream_descriptor>> watchers_;
};

}  // namespace

namespace detail {

std::expected<std::size_t, IoError> read_once(RawHandle fd, std::uint8_t* data, std::size_t size) {
  const ssize_t count = detail::retry_on_interrupt([&] { return ::read(fd, data, size); });
  if (count < 0) return std::unexpected(IoError::last_os_error());
  return static_cast<std::size_t>(count);
}

std::expected<std::size_t, IoError> write_all(RawHandle fd, const std::uint8_t* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = detail::retry_on_interrupt([&] { return ::write(fd, data + written, size - written); });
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

// A transfer that can go ahead runs inline, sparing the round trip through
// the pool: one system call told not to wait (RWF_NOWAIT), which leaves the
// shared file description blocking. Where the file cannot be told, a poll
// stands in: readiness holds until the transfer, as this process is the only
// reader of its standard input and the only writer of its standard output on
// the pipes from the manager, and a stream carries one transfer at a time, so
// nobody takes the bytes (or the room) between the poll and the system call.
asio::awaitable<std::expected<std::size_t, IoError>> StdStream::read_some(std::span<std::uint8_t> buffer) {
  const std::size_t size = std::min(buffer.size(), kMaxTransfer);
  auto read_now = [fd = handle_, chunk = iovec{buffer.data(), size}](int flags) {
    return ::preadv2(fd, &chunk, 1, -1, flags);
  };
  // Tried again after each wake: a wake can be stale, for bytes already read
  // inline.
  for (;;) {
    if (auto attempt = transfer_if_ready(handle_, POLLIN, size, read_now); attempt.result) {
      co_return std::move(*attempt.result);
    }
    if (!co_await wait_ready(Readiness::Readable)) break;
  }
  auto chunk = transfer_buffer(size);
  auto job = [fd = handle_, chunk, size] { return detail::read_once(fd, chunk->data(), size); };
  auto count = co_await runtime_->run_blocking(std::move(job));
  if (count) std::copy_n(chunk->begin(), *count, buffer.begin());
  co_return count;
}

asio::awaitable<bool> StdStream::wait_ready(Readiness readiness) {
  const std::uint32_t events = readiness == Readiness::Readable ? EPOLLIN : EPOLLOUT;
  asio::posix::stream_descriptor* watcher = Watchers::of(runtime_->io()).watcher(handle_, events);
  if (watcher == nullptr) co_return false;
  asio::error_code error;
  co_await watcher->async_wait(asio::posix::descriptor_base::wait_read,
                               asio::redirect_error(asio::use_awaitable, error));
  co_return !error;
}

asio::awaitable<std::expected<std::size_t, IoError>> StdStream::write_some(std::span<const std::uint8_t> bytes) {
  const std::size_t size = std::min(bytes.size(), kMaxTransfer);
  auto write_now = [fd = handle_, chunk = iovec{const_cast<std::uint8_t*>(bytes.data()), size}](int flags) {
    return ::pwritev2(fd, &chunk, 1, -1, flags);
  };
  // Waits for room on the reactor, as a read waits for bytes, where the
  // output can tell when a write would block; else the pool does.
  for (;;) {
    auto attempt = transfer_if_ready(handle_, POLLOUT, size, write_now);
    if (attempt.result) co_return std::move(*attempt.result);
    if (!attempt.told || !co_await wait_ready(Readiness::Writable)) break;
  }
  auto chunk = transfer_buffer(size);
  std::copy_n(bytes.begin(), size, chunk->begin());
  auto job = [fd = handle_, chunk, size] { return detail::write_all(fd, chunk->data(), size); };
  co_return co_await runtime_->run_blocking(std::move(job));
}

}  // namespace platform
