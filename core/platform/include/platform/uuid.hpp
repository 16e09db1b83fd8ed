#pragma once

#include <string>

namespace platform {

// A new random (version-4) UUID in its hyphenated lower-case text form,
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx": libuuid's on POSIX, the system's
// (UuidCreate) on Windows.
[[nodiscard]] std::string new_uuid_v4_text();

}  // namespace platform
