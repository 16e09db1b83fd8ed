#pragma once

#include "platform/native_handle.hpp"

namespace platform::testing {

// Both ends of a new pipe, not inherited by child processes (close-on-exec);
// on Windows both are open for overlapped I/O, as a PipeStream takes them.
// Aborts the test program on failure.
struct Pipe {
  PipeEnd read;
  PipeEnd write;
};
[[nodiscard]] Pipe make_pipe();

}  // namespace platform::testing
