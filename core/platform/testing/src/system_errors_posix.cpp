/*
 * Fixed POSIX expectations for tests: each pairs an errno constant with the exact debug text of
 * that I/O error. A missing path gives the same error as a missing file.
 */
#include <cerrno>

#include "platform_testing/system_errors.hpp"

namespace platform::testing {

SystemError broken_pipe() { return {EPIPE, "Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" }"}; }

SystemError file_not_found() {
  return {ENOENT, "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"};
}

SystemError path_not_found() { return file_not_found(); }

SystemError endpoint_taken() {
  return {EADDRINUSE, "Os { code: 98, kind: AddrInUse, message: \"Address already in use\" }"};
}

}  // namespace platform::testing
