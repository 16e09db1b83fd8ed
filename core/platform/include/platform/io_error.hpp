#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace platform {

// The broad class of an I/O failure, independent of the OS code behind it.
enum class IoErrorKind {
  NotFound,
  PermissionDenied,
  AddrInUse,
  BrokenPipe,
  InvalidInput,
  InvalidData,
  WriteZero,
  UnexpectedEof,
  Interrupted,
  Other,
};

// An I/O failure: either an OS error code (its kind derived from the code) or a
// kind raised by our own code, optionally with a message ("early eof").
class IoError {
 public:
  // Wraps an OS error code: an errno value on POSIX, a system error code
  // (as GetLastError returns it) on Windows.
  [[nodiscard]] static IoError from_os(int code);
  // Wraps the calling thread's last OS error: errno, or GetLastError().
  [[nodiscard]] static IoError last_os_error();
  // A failure detected by the program itself.
  [[nodiscard]] static IoError from_kind(IoErrorKind kind, std::string message = {});

  [[nodiscard]] IoErrorKind kind() const { return kind_; }
  [[nodiscard]] std::optional<int> os_code() const { return os_code_; }
  [[nodiscard]] const std::string& message() const { return message_; }

  friend bool operator==(const IoError&, const IoError&) = default;

 private:
  IoError(IoErrorKind kind, std::optional<int> os_code, std::string message)
      : kind_(kind), os_code_(os_code), message_(std::move(message)) {}

  IoErrorKind kind_;
  std::optional<int> os_code_;
  std::string message_;
};

// Debug forms: `Os { code: 32, kind: BrokenPipe, message: "Broken pipe" }`
// (the message is the system's own text for the code),
// `Custom { kind: UnexpectedEof, error: "early eof" }`, `Kind(UnexpectedEof)`.
std::ostream& operator<<(std::ostream& out, IoErrorKind kind);
std::ostream& operator<<(std::ostream& out, const IoError& error);

}  // namespace platform
