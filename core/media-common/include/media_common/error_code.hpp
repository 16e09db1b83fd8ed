#pragma once

#include <cstdint>
#include <iosfwd>

namespace media::common {

// Why the work on a piece of media failed. A field of this type holds any
// signed 32-bit value: one without a name passes through unchanged.
enum class ErrorCode : std::int32_t {
  CorruptMedia = 0,
  InternalError = 1,
};

// Debug form: the name, or the number for a value without one (`7`, `-1`).
std::ostream& operator<<(std::ostream& out, ErrorCode error_code);

}  // namespace media::common
