#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// Blocking helpers for the test's side of a pipe from make_pipe; abort on
// failure.
void write_bytes(platform::detail::RawHandle end, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::vector<std::uint8_t> read_to_end(platform::detail::RawHandle end);

}  // namespace platform::testing
