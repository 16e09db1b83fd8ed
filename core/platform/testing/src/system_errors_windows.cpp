/*
 * Windows expectations for tests: each maps a Win32 code to a SystemError whose text is what debug
 * prints for IoError::from_os of that code, so the expected text follows the library's own
 * formatting.
 */
#include <windows.h>

#include "platform/io_error.hpp"
#include "platform_testing/debug.hpp"
#include "platform_testing/system_errors.hpp"

namespace platform::testing {
namespace {

SystemError of(DWORD code) {
  const int number = static_cast<int>(code);
  return {number, debug(IoError::from_os(number))};
}

}  // namespace

SystemError broken_pipe() { return of(ERROR_NO_DATA); }

SystemError file_not_found() { return of(ERROR_FILE_NOT_FOUND); }

SystemError path_not_found() { return of(ERROR_PATH_NOT_FOUND); }

SystemError endpoint_taken() { return of(ERROR_ACCESS_DENIED); }

}  // namespace platform::testing
