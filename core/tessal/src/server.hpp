#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include "platform/io_error.hpp"
#include "platform/local_socket.hpp"

namespace tessal {

// The error of socket_name.
struct PipeError {
  // The name text cannot be made into a socket address.
  struct IOError {
    platform::IoError error;
  };
  std::variant<IOError> variant;
};

// The error of create_listener.
struct CreateListenerError {
  // The socket name cannot be made.
  struct Pipe {
    PipeError error;
  };
  // The listener cannot be created, above all while another manager of the
  // account holds the name.
  struct IO {
    platform::IoError error;
  };
  std::variant<Pipe, IO> variant;
};

// Debug forms: `IOError(...)`; `Pipe(IOError(...))`, `IO(...)`.
std::ostream& operator<<(std::ostream& out, const PipeError& error);
std::ostream& operator<<(std::ostream& out, const CreateListenerError& error);

// The manager's local endpoint: the listener and the prefix of its name.
struct Server {
  platform::LocalListener listener;
  std::string name;
};

// The endpoint name of this account: `<prefix>_<user>.sock`, the user name
// exactly as the system gives it, or "unknown" when it cannot be read or is
// not valid UTF-8 (silently). Fails only when the text cannot be an address.
[[nodiscard]] std::expected<platform::LocalSocketName, PipeError> socket_name(std::string_view prefix);

}  // namespace tessal
