#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/native_handle.hpp"

namespace platform::testing::detail {

using Clock = std::chrono::steady_clock;

// One read of at most `size` bytes once `end` has data: the count (0 at the
// end of the stream or on failure), or nothing when the deadline passes
// first. One file per OS.
[[nodiscard]] std::optional<std::size_t> timed_read(const PipeEnd& end, std::uint8_t* into, std::size_t size,
                                                    Clock::time_point deadline);

}  // namespace platform::testing::detail
