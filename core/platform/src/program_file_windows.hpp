#pragma once

#include <filesystem>

namespace platform::detail {

// The file that process creation starts for `path`: the same path with
// ".exe" appended when that is a file, else `path` as written.
[[nodiscard]] std::filesystem::path program_to_start(const std::filesystem::path& path);

}  // namespace platform::detail
