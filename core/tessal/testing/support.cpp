#include "support.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace tessal::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessal_test_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void install_fake_quorvin(const std::filesystem::path& folder, const std::string& place) {
  const auto directory = folder / "target" / place;
  std::filesystem::create_directories(directory);
  std::filesystem::create_symlink(FAKE_QUORVIN_PATH, directory / "quorvin");
}

void install_real_quorvin(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path built = QUORVIN_PATH;
  const fs::path library = KPAPI_PATH;
  const auto directory = folder / "target" / "debug";
  fs::create_directories(directory);
  fs::copy_file(built, directory / "quorvin");
  fs::copy_file(library, directory / library.filename());
  fs::copy(built.parent_path() / "GLSL", directory / "GLSL", fs::copy_options::recursive);
}

void install_file_as_quorvin(const std::filesystem::path& folder, const std::string& place, const std::string& text,
                             std::filesystem::perms permissions) {
  const auto directory = folder / "target" / place;
  std::filesystem::create_directories(directory);
  std::ofstream(directory / "quorvin") << text;
  std::filesystem::permissions(directory / "quorvin", permissions);
}

}  // namespace tessal::testing
