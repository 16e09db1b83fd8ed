/*
 * Builds IoError values and prints their debug forms. An error carries either an OS code, whose
 * kind and text come from the per-OS helpers, or a kind with an optional message. Printing picks
 * one of three shapes: Os with code, kind and the system's quoted text, Custom with kind and
 * quoted message, or Kind alone when there is neither code nor message.
 */
#include "platform/io_error.hpp"

#include <ostream>

#include "io_error_os.hpp"

namespace platform {
namespace {

// Escapes only double quotes and backslashes; other bytes, line ends included, pass through
// unchanged.
void write_quoted(std::ostream& out, const std::string& text) {
  out << '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out << '\\';
    out << c;
  }
  out << '"';
}

}  // namespace

// The kind comes from the OS's own table; the text is looked up only when printing.
IoError IoError::from_os(int code) { return IoError(detail::kind_of_os_error(code), code, {}); }

IoError IoError::last_os_error() { return from_os(detail::last_os_error_code()); }

// No OS code, so the debug form is Custom, or Kind when the message is empty.
IoError IoError::from_kind(IoErrorKind kind, std::string message) {
  return IoError(kind, std::nullopt, std::move(message));
}

std::ostream& operator<<(std::ostream& out, IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::NotFound:
      return out << "NotFound";
    case IoErrorKind::PermissionDenied:
      return out << "PermissionDenied";
    case IoErrorKind::AddrInUse:
      return out << "AddrInUse";
    case IoErrorKind::BrokenPipe:
      return out << "BrokenPipe";
    case IoErrorKind::InvalidInput:
      return out << "InvalidInput";
    case IoErrorKind::InvalidData:
      return out << "InvalidData";
    case IoErrorKind::WriteZero:
      return out << "WriteZero";
    case IoErrorKind::UnexpectedEof:
      return out << "UnexpectedEof";
    case IoErrorKind::Interrupted:
      return out << "Interrupted";
    case IoErrorKind::Other:
      return out << "Other";
  }
  // Reached only by a value outside the enumerators, which prints as Other.
  return out << "Other";
}

// An OS code wins over any message; for example from_kind(UnexpectedEof) with no message prints
// Kind(UnexpectedEof).
std::ostream& operator<<(std::ostream& out, const IoError& error) {
  if (error.os_code()) {
    out << "Os { code: " << *error.os_code() << ", kind: " << error.kind() << ", message: ";
    write_quoted(out, detail::describe_os_error(*error.os_code()));
    return out << " }";
  }
  if (error.message().empty()) return out << "Kind(" << error.kind() << ")";
  out << "Custom { kind: " << error.kind() << ", error: ";
  write_quoted(out, error.message());
  return out << " }";
}

}  // namespace platform
