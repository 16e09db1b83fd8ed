#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <expected>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"
#include "platform/native_handle.hpp"

namespace platform {

namespace detail {
#if defined(_WIN32)
// The pipe name and its instance that waits for the next client, with the
// lock that serialises accepts (local_socket_windows.cpp).
class PipeListenerState;
using ListenerSocket = std::shared_ptr<PipeListenerState>;
// A connected pipe instance, registered with the io_context.
using ConnectedSocket = AsyncPipe;
#else
// The listening socket, and how long its accept waits before it reports the
// next failure for want of descriptors or memory (local_socket_posix.cpp).
struct ListenerSocket {
  asio::posix::stream_descriptor descriptor;
  std::chrono::milliseconds resource_delay{0};
};
using ConnectedSocket = UniqueFd;
#endif
}  // namespace detail

// The address of a local endpoint: a name in the abstract Unix socket
// namespace, which exists only while a socket is bound to it and is gone with
// its process. On Windows the named pipe \\.\pipe\<text>, which exists only
// while an instance of it does.
class LocalSocketName {
 public:
  // Fails with InvalidInput when `text` holds a NUL or is too long for an
  // address (POSIX).
  [[nodiscard]] static std::expected<LocalSocketName, IoError> create(std::string_view text);

  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  explicit LocalSocketName(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// Debug form: the text after "@", quoted and escaped: "@tessal_alice.sock";
// on Windows the full pipe path: "\\\\.\\pipe\\tessal_alice.sock".
std::ostream& operator<<(std::ostream& out, const LocalSocketName& name);

// One accepted client connection; releasing it closes the connection.
class LocalStream {
 public:
  explicit LocalStream(detail::ConnectedSocket socket) : socket_(std::move(socket)) {}

 private:
  detail::ConnectedSocket socket_;
};

// A listening stream socket on a local endpoint. Only one listener in the
// whole system can hold a name. On Windows a named pipe: the listener holds
// one instance that waits for a client and makes the next one after each
// accept; accepts wait for each other, in the order in which they asked.
class LocalListener {
 public:
  // Binds and listens; AddrInUse while another listener holds the name. On
  // Windows creates the first instance of the pipe, which the system refuses
  // with ERROR_ACCESS_DENIED (PermissionDenied) while the name exists.
  [[nodiscard]] static std::expected<LocalListener, IoError> bind(const asio::any_io_executor& executor,
                                                                  const LocalSocketName& name);

  // Waits for the next client; a client that has already connected, also one
  // that has closed its end again, is handed out at once. Cancelling the wait
  // throws asio's operation_aborted. On POSIX a failure for want of
  // descriptors or memory is reported only after a pause that grows while
  // such failures repeat (up to a second) and starts over after an accept:
  // the client stays queued, so an accept at once would fail at once.
  [[nodiscard]] asio::awaitable<std::expected<LocalStream, IoError>> accept();

 private:
  explicit LocalListener(detail::ListenerSocket socket) : socket_(std::move(socket)) {}
  detail::ListenerSocket socket_;
};

}  // namespace platform
