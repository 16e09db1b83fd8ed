/*
 * Validates names for abstract-namespace Unix stream sockets, binds and listens on them, and
 * accepts clients as asio coroutines. create checks that a name fits in sun_path after the leading
 * marker byte. bind builds the address with that byte left zero and hands the nonblocking
 * descriptor to an asio stream_descriptor held by the listener. accept tries accept4 first and
 * waits for readability only when it would block, so a client already queued comes out at once. A
 * pause kept in the listener between calls grows while resource failures repeat, and the next
 * successful accept resets it.
 */
#include "platform/local_socket.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <system_error>

#include "platform/debug_string.hpp"
#include "retry_posix.hpp"

namespace platform {
namespace {

// The abstract namespace takes the first byte of sun_path for its marker.
constexpr std::size_t kMaxNameLength = sizeof(sockaddr_un::sun_path) - 1;
// The queue length passed to listen; the kernel may cap it at its own limit.
constexpr int kBacklog = 128;

// The pause before reporting a failure for want of resources: it doubles from
// the first to the longest while such failures repeat, as a client left
// queued makes the next accept fail at once.
constexpr std::chrono::milliseconds kFirstResourceDelay{5};
constexpr std::chrono::milliseconds kLongestResourceDelay{1000};

// These four errno values are the only ones that earn a pause before being reported; any other
// failure is reported at once.
bool is_resource_failure(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// A cancelled wait ends the accept as asio's operation_aborted.
void throw_if_aborted(const std::error_code& error) {
  if (error == asio::error::operation_aborted) throw std::system_error(error);
}

}  // namespace

std::expected<LocalSocketName, IoError> LocalSocketName::create(std::string_view text) {
  // Checked before the length, so a name that is both too long and holds a NUL reports the NUL.
  if (text.find('\0') != std::string_view::npos) {
    return std::unexpected(IoError::from_kind(IoErrorKind::InvalidInput, "name contains a NUL byte"));
  }
  // With a 108-byte sun_path the limit is 107: a name of 107 bytes passes and one of 108 fails.
  if (text.size() > kMaxNameLength) {
    return std::unexpected(IoError::from_kind(IoErrorKind::InvalidInput, "name too long for a socket address"));
  }
  return LocalSocketName(std::string(text));
}

std::ostream& operator<<(std::ostream& out, const LocalSocketName& name) {
  // The leading @ stands in the debug form for the zero marker byte.
  write_debug_string(out, "@" + name.text());
  return out;
}

std::expected<LocalListener, IoError> LocalListener::bind(const asio::any_io_executor& executor,
                                                          const LocalSocketName& name) {
  // SOCK_NONBLOCK lets accept4 return EAGAIN instead of blocking the io_context's thread.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::unexpected(IoError::last_os_error());

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays zero from the value initialisation, which marks the abstract namespace; the
  // name is copied after it with no terminator.
  std::memcpy(address.sun_path + 1, name.text().data(), name.text().size());
  // The length covers only the family, the marker and the name, so trailing zeros never join the
  // name: a 5-byte name gives offsetof(sun_path) + 6.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.text().size());
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    return std::unexpected(IoError::last_os_error());
  }
  if (::listen(fd.get(), kBacklog) != 0) return std::unexpected(IoError::last_os_error());

  asio::posix::stream_descriptor socket(executor);
  std::error_code error;
  // Until release, fd closes the socket on every early return; ownership passes to the
  // stream_descriptor only once assign succeeds.
  socket.assign(fd.get(), error);
  if (error) return std::unexpected(IoError::from_os(error.value()));
  (void)fd.release();
  return LocalListener(detail::ListenerSocket{std::move(socket)});
}

asio::awaitable<std::expected<LocalStream, IoError>> LocalListener::accept() {
  asio::posix::stream_descriptor& descriptor = socket_.descriptor;
  for (;;) {
    // accept4 is tried before any wait, so a queued client is taken without a round through the
    // reactor; without SOCK_NONBLOCK the accepted socket is blocking.
    const int client = detail::retry_on_interrupt(
        [&] { return ::accept4(descriptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC); });
    if (client >= 0) {
      // A successful accept restarts the next run of failures at kFirstResourceDelay.
      socket_.resource_delay = {};
      co_return LocalStream(UniqueFd(client));
    }
    // Read at once, before any later call can overwrite errno.
    const int failure = errno;
    std::error_code error;
    if (is_resource_failure(failure)) {
      // Doubling from zero gives 5, 10, 20 … 640 ms, then 1280 is capped to 1000 and stays there.
      socket_.resource_delay = socket_.resource_delay.count() == 0
                                   ? kFirstResourceDelay
                                   : std::min(socket_.resource_delay * 2, kLongestResourceDelay);
      asio::steady_timer pause(descriptor.get_executor(), socket_.resource_delay);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
      throw_if_aborted(error);
    }
    // Resource failures fall through to here as well, so they still end the accept once their
    // pause is over.
    if (failure != EAGAIN && failure != EWOULDBLOCK) co_return std::unexpected(IoError::from_os(failure));

    // Waits until the listening socket is readable, then loops to try accept4 again.
    co_await descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                                   asio::redirect_error(asio::use_awaitable, error));
    throw_if_aborted(error);
    if (error) co_return std::unexpected(IoError::from_os(error.value()));
  }
}

}  // namespace platform
