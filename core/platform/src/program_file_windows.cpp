/*
 * Resolves program names the way process creation does here. The name with ".exe" appended wins
 * when that is a non-folder file; otherwise the name is used as written.
 */
#include "platform/program_file.hpp"

#include <system_error>

#include "program_file_windows.hpp"

namespace platform {
namespace {

bool is_file_as_written(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::filesystem::path with_exe(const std::filesystem::path& path) { return path.native() + L".exe"; }

}  // namespace

bool is_program_file(const std::filesystem::path& path) {
  // Either form counts, so "folder_with" beside folder_with.exe is a program even though the name
  // itself is a folder.
  return is_file_as_written(with_exe(path)) || is_file_as_written(path);
}

namespace detail {

std::filesystem::path program_to_start(const std::filesystem::path& path) {
  return is_file_as_written(with_exe(path)) ? with_exe(path) : path;
}

}  // namespace detail

}  // namespace platform
