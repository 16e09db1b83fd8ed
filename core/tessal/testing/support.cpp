/*
 * Lays out generator files in a test folder under target/<place>: a copy of the fake, the built
 * generator with its library and GLSL folder, or any text with the permissions given.
 */
#include "support.hpp"

#include <fstream>

namespace tessal::testing {

namespace fs = std::filesystem;

void install_fake_quorvin(const fs::path& folder, const std::string& place) {
  const fs::path fake = FAKE_QUORVIN_PATH;
  const auto directory = folder / "target" / place;
  fs::create_directories(directory);
  // copy_file without options throws when the target exists, so each place takes one install per
  // folder; the fake's extension is kept, so an .exe build stays an .exe.
  fs::copy_file(fake, directory / ("quorvin" + fake.extension().string()));
}

void install_real_quorvin(const fs::path& folder) {
  const fs::path built = QUORVIN_PATH;
  const fs::path library = KPAPI_PATH;
  const auto directory = folder / "target" / "debug";
  fs::create_directories(directory);
  fs::copy_file(built, directory / built.filename());
  fs::copy_file(library, directory / library.filename());
  fs::copy(built.parent_path() / "GLSL", directory / "GLSL", fs::copy_options::recursive);
}

void install_file_as_quorvin(const fs::path& folder, const std::string& place, const std::string& text,
                             fs::perms permissions) {
  const auto directory = folder / "target" / place;
  fs::create_directories(directory);
  std::ofstream(directory / "quorvin") << text;
  // Permissions are set after writing, so a file can be installed without the execute bit.
  fs::permissions(directory / "quorvin", permissions);
}

}  // namespace tessal::testing
