#pragma once

#include <cstdint>
#include <span>

namespace media::common::wire {

// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequence.
[[nodiscard]] bool is_utf8(std::span<const std::uint8_t> bytes);

}  // namespace media::common::wire
