#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace platform {

// The text of `path` for interfaces that take UTF-8 text. On POSIX its bytes
// as they are, whatever their encoding; on Windows its UTF-16 as UTF-8, or
// nothing when it holds an unpaired surrogate.
[[nodiscard]] std::optional<std::string> path_text(const std::filesystem::path& path);

// A path shown in a message: its text quoted, with quotes and backslashes
// escaped (as std::filesystem prints it). Printing never fails: on Windows
// an unpaired surrogate shows as U+FFFD.
struct DebugPath {
  const std::filesystem::path& path;
};
[[nodiscard]] inline DebugPath debug_path(const std::filesystem::path& path) { return DebugPath{path}; }
std::ostream& operator<<(std::ostream& out, DebugPath shown);

}  // namespace platform
