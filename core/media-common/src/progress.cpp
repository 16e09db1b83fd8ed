/*
 * Prints a Progress as its bare type name and nothing else.
 */
#include "media_common/progress.hpp"

#include <ostream>

namespace media::common {

std::ostream& operator<<(std::ostream& out, const Progress& /*progress*/) { return out << "Progress"; }

}  // namespace media::common
