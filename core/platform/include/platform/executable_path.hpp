#pragma once

#include <expected>
#include <filesystem>

#include "platform/io_error.hpp"

namespace platform {

// The full path of the running program's executable file, as the system
// names it.
[[nodiscard]] std::expected<std::filesystem::path, IoError> executable_path();

}  // namespace platform
