#pragma once

#include <string>

#include "platform/io_error.hpp"

// What io_error.cpp needs to know of the OS's error codes; one file per OS.
namespace platform::detail {

[[nodiscard]] IoErrorKind kind_of_os_error(int code);
// The system's text for `code`, on one line.
[[nodiscard]] std::string describe_os_error(int code);
[[nodiscard]] int last_os_error_code();

}  // namespace platform::detail
