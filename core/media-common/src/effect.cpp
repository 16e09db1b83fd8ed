/*
 * Prints any Effect as the bare word Effect, reading no fields.
 */
#include "media_common/effect.hpp"

#include <ostream>

namespace media::common {

std::ostream& operator<<(std::ostream& out, const Effect& /*effect*/) { return out << "Effect"; }

}  // namespace media::common
