/*
 * Returns the native byte string unchanged and prints the path through its own quoted stream
 * output.
 */
#include "platform/path_text.hpp"

#include <ostream>

namespace platform {

std::optional<std::string> path_text(const std::filesystem::path& path) { return path.native(); }

std::ostream& operator<<(std::ostream& out, DebugPath shown) { return out << shown.path; }

}  // namespace platform
