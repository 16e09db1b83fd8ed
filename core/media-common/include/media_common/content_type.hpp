#pragma once

#include <cstdint>
#include <iosfwd>

namespace media::common {

// The kind of content of a piece of media. A field of this type holds any
// signed 32-bit value: one without a name passes through unchanged.
enum class ContentType : std::int32_t {
  Unknown = 0,
  Audio = 1,
  Image = 2,
  Video = 3,
};

// Debug form: the name, or the number for a value without one (`4`, `-1`).
std::ostream& operator<<(std::ostream& out, ContentType content_type);

}  // namespace media::common
