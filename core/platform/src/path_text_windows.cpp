#include "platform/path_text.hpp"

#include <iomanip>
#include <ostream>

#include "wide_windows.hpp"

namespace platform {

std::optional<std::string> path_text(const std::filesystem::path& path) { return detail::from_wide(path.native()); }

// std::filesystem would throw on an unpaired surrogate.
std::ostream& operator<<(std::ostream& out, DebugPath shown) {
  return out << std::quoted(detail::from_wide_lossy(shown.path.native()));
}

}  // namespace platform
