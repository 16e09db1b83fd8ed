#pragma once

#include <expected>
#include <filesystem>

#include "platform/io_error.hpp"

namespace platform {

// The absolute form of `path` with every link resolved and no "." or ".."
// component; on Windows in the extended-length form that begins "\\?\".
// Something (a folder, a file) must exist there; nothing is created.
[[nodiscard]] std::expected<std::filesystem::path, IoError> canonical_path(const std::filesystem::path& path);

}  // namespace platform
