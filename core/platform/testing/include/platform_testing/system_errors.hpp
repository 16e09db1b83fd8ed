#pragma once

#include <string>

namespace platform::testing {

// An OS error that tests provoke: its code on this system and the debug form
// of IoError::from_os(code). On POSIX the form is written out; on Windows it
// is the printer's own, since the system's message differs between Windows
// and Wine.
struct SystemError {
  int code;
  std::string form;
};

// A write to a pipe that nobody reads any more (EPIPE; ERROR_NO_DATA).
[[nodiscard]] SystemError broken_pipe();
// A program or file that is not there (ENOENT; ERROR_FILE_NOT_FOUND).
[[nodiscard]] SystemError file_not_found();
// A path whose folder is not there (ENOENT; ERROR_PATH_NOT_FOUND).
[[nodiscard]] SystemError path_not_found();
// A local endpoint that another listener holds (EADDRINUSE; on Windows
// ERROR_ACCESS_DENIED, a pipe's first instance that exists already).
[[nodiscard]] SystemError endpoint_taken();

}  // namespace platform::testing
