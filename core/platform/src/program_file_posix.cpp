/*
 * Any path that exists after following symlinks and is not a folder counts as a program; execute
 * permission is not checked.
 */
#include "platform/program_file.hpp"

#include <system_error>

namespace platform {

bool is_program_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace platform
