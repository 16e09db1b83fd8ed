#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"
#include "platform/unique_fd.hpp"

namespace platform {

// The address of a local endpoint: a name in the abstract Unix socket
// namespace, which exists only while a socket is bound to it and is gone with
// its process.
class LocalSocketName {
 public:
  // Fails with InvalidInput when `text` holds a NUL or is too long for an
  // address.
  [[nodiscard]] static std::expected<LocalSocketName, IoError> create(std::string_view text);

  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  explicit LocalSocketName(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// Debug form: the text after "@", quoted and escaped: "@tessal_alice.sock".
std::ostream& operator<<(std::ostream& out, const LocalSocketName& name);

// One accepted client connection; releasing it closes the connection.
class LocalStream {
 public:
  explicit LocalStream(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;
};

// A listening stream socket on a local endpoint. Only one listener in the
// whole system can hold a name.
class LocalListener {
 public:
  // Binds and listens; AddrInUse while another listener holds the name.
  [[nodiscard]] static std::expected<LocalListener, IoError> bind(const asio::any_io_executor& executor,
                                                                  const LocalSocketName& name);

  // Waits for the next client; a client that has already connected, also one
  // that has closed its end again, is handed out at once. Cancelling the wait
  // throws asio's operation_aborted.
  [[nodiscard]] asio::awaitable<std::expected<LocalStream, IoError>> accept();

 private:
  explicit LocalListener(asio::posix::stream_descriptor socket) : socket_(std::move(socket)) {}
  asio::posix::stream_descriptor socket_;
};

}  // namespace platform
