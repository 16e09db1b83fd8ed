/*
 * Prints an ErrorCode through debug::enum_value with its names in value order.
 */
#include "media_common/error_code.hpp"

#include <ostream>

#include "media_common/debug_form.hpp"

namespace media::common {

std::ostream& operator<<(std::ostream& out, ErrorCode error_code) {
  static constexpr const char* kNames[] = {"CorruptMedia", "InternalError"};
  return out << debug::enum_value(error_code, kNames);
}

}  // namespace media::common
