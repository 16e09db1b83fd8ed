/*
 * Maps Windows error codes onto IoErrorKind, fetches the system's text for a code on one line, and
 * reads the thread's last error.
 */
#include <windows.h>

#include <string>

#include "io_error_os.hpp"
#include "wide_windows.hpp"

namespace platform::detail {

IoErrorKind kind_of_os_error(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return IoErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
      return IoErrorKind::PermissionDenied;
    // A socket error code shares the same integer space as the other codes here.
    case WSAEADDRINUSE:
      return IoErrorKind::AddrInUse;
    case ERROR_BROKEN_PIPE:
    // A pipe being closed counts as broken too.
    case ERROR_NO_DATA:
      return IoErrorKind::BrokenPipe;
    case ERROR_INVALID_PARAMETER:
      return IoErrorKind::InvalidInput;
    default:
      return IoErrorKind::Other;
  }
}

std::string describe_os_error(int code) {
  wchar_t buffer[512];
  // IGNORE_INSERTS keeps placeholders in texts from being filled from absent arguments; the size
  // is given in wide characters, not bytes.
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(code), 0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
  // A code with no system text still gets a readable description.
  if (length == 0) return "OS error " + std::to_string(code);
  std::wstring_view text(buffer, length);
  // The system's texts end in a line end (and sometimes a blank).
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  // Converts the trimmed wide text to the std::string the debug form quotes.
  return from_wide_lossy(text);
}

int last_os_error_code() { return static_cast<int>(::GetLastError()); }

}  // namespace platform::detail
