/*
 * Builds this account's local socket name from a prefix and the current user name, and prints the
 * debug forms of the two error types. When no user name is returned, "unknown" takes its place; a
 * text that cannot become a socket name is wrapped as PipeError.
 */
#include "server.hpp"

#include <ostream>
#include <string>

#include "platform/user_name.hpp"

namespace tessal {
namespace {

constexpr std::string_view kUnknownUser = "unknown";

}  // namespace

std::ostream& operator<<(std::ostream& out, const PipeError& error) {
  return out << "IOError(" << std::get<PipeError::IOError>(error.variant).error << ")";
}

std::ostream& operator<<(std::ostream& out, const CreateListenerError& error) {
  if (const auto* pipe = std::get_if<CreateListenerError::Pipe>(&error.variant)) {
    return out << "Pipe(" << pipe->error << ")";
  }
  return out << "IO(" << std::get<CreateListenerError::IO>(error.variant).error << ")";
}

std::expected<platform::LocalSocketName, PipeError> socket_name(std::string_view prefix) {
  const std::optional<std::string> user = platform::current_user_name();
  std::string text(prefix);
  text += '_';
  // With prefix "tessal" and no readable user name, the text is "tessal_unknown.sock".
  text += user ? std::string_view(*user) : kUnknownUser;
  text += ".sock";
  auto name = platform::LocalSocketName::create(text);
  if (!name) return std::unexpected(PipeError{PipeError::IOError{name.error()}});
  return std::move(*name);
}

}  // namespace tessal
