#pragma once

#include <expected>
#include <filesystem>

#include "src/generator_error.hpp"

namespace quorvin {

// The resource folder: `GLSL` in the folder that holds the executable, in its
// canonical form. Whatever exists there is accepted, folder or file; nothing
// is created. Fails with `IO` only.
[[nodiscard]] std::expected<std::filesystem::path, GeneratorError> resource_path();

}  // namespace quorvin
