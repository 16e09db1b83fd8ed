/*
 * Maps POSIX errno values onto IoErrorKind, gets the system's text for a code, and reads errno as
 * the last error.
 */
#include <cerrno>
#include <cstring>

#include "io_error_os.hpp"

namespace platform::detail {

IoErrorKind kind_of_os_error(int code) {
  switch (code) {
    case ENOENT:
      return IoErrorKind::NotFound;
    case EACCES:
    // Both denial codes collapse into one kind; the exact code stays in os_code.
    case EPERM:
      return IoErrorKind::PermissionDenied;
    case EADDRINUSE:
      return IoErrorKind::AddrInUse;
    case EPIPE:
      return IoErrorKind::BrokenPipe;
    case EINVAL:
      return IoErrorKind::InvalidInput;
    case EINTR:
      return IoErrorKind::Interrupted;
    default:
      return IoErrorKind::Other;
  }
}

// The returned char pointer becomes a std::string before buffer leaves scope.
std::string describe_os_error(int code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  return ::strerror_r(code, buffer, sizeof buffer);
}

// Valid only when read straight after the failing call, before anything else can set errno.
int last_os_error_code() { return errno; }

}  // namespace platform::detail
