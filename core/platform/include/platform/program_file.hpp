#pragma once

#include <filesystem>

namespace platform {

// Whether `path`, tested exactly as written (relative to the working
// directory), names something to start as a program: its file-system
// information can be read and it is not a folder. On Windows, also when the
// same path with ".exe" appended does, since process creation starts that
// name first (see Child::spawn).
[[nodiscard]] bool is_program_file(const std::filesystem::path& path);

}  // namespace platform
