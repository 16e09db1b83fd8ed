#pragma once

#include <string>

#include "platform/native_handle.hpp"

namespace platform::testing {

// Connects a client to the local endpoint `name` (an abstract Unix socket; on
// Windows the named pipe \\.\pipe\<name>), blocking; an invalid end when
// nothing listens there.
[[nodiscard]] PipeEnd connect_local(const std::string& name);

// Whether `end` becomes readable (data, the end, or an error) within
// `milliseconds`.
[[nodiscard]] bool readable_within(platform::detail::RawHandle end, int milliseconds);

// Reads one byte from the client end `end`, blocking: whether it found the
// end of the stream (on Windows: a pipe closed by the other side) rather
// than a byte.
[[nodiscard]] bool at_end(platform::detail::RawHandle end);

}  // namespace platform::testing
