/*
 * Prints a ContentType as one of four names by passing the enum and the name table to
 * debug::enum_value.
 */
#include "media_common/content_type.hpp"

#include <ostream>

#include "media_common/debug_form.hpp"

namespace media::common {

std::ostream& operator<<(std::ostream& out, ContentType content_type) {
  static constexpr const char* kNames[] = {"Unknown", "Audio", "Image", "Video"};
  return out << debug::enum_value(content_type, kNames);
}

}  // namespace media::common
