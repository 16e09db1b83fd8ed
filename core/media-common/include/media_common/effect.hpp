#pragma once

#include <iosfwd>

#include "media_common/wire/message.hpp"

namespace media::common {

// An effect of a Transformation; it carries no fields yet, and every field of
// its body is skipped when read.
struct Effect : wire::NoFields {};

// Debug form: `Effect`.
std::ostream& operator<<(std::ostream& out, const Effect& effect);

}  // namespace media::common
