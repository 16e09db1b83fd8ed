#pragma once

#include <iosfwd>

#include "media_common/wire/message.hpp"

namespace media::common {

// The state of a piece of media whose work is under way; it carries no
// fields, and every field of its body is skipped when read.
struct Progress : wire::NoFields {};

// Debug form: `Progress`.
std::ostream& operator<<(std::ostream& out, const Progress& progress);

}  // namespace media::common
