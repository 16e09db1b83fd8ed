#pragma once

#include <filesystem>
#include <string>

namespace tessal::testing {

// Puts the fake generator at <folder>/target/<place>/quorvin, named as this
// build's generator is (quorvin.exe on Windows).
void install_fake_quorvin(const std::filesystem::path& folder, const std::string& place);

// Puts a copy of the real generator, with its library and resource folder,
// at <folder>/target/debug, as a build of a fresh checkout has it.
void install_real_quorvin(const std::filesystem::path& folder);

// Writes `text` to <folder>/target/<place>/quorvin with the given mode bits.
void install_file_as_quorvin(const std::filesystem::path& folder, const std::string& place, const std::string& text,
                             std::filesystem::perms permissions);

}  // namespace tessal::testing
