/*
 * Finds the entry named GLSL beside the running executable and resolves it to its canonical path;
 * a failure of either lookup becomes GeneratorError::IO with the same IoError.
 */
#include "src/resource_path.hpp"

#include "platform/canonical_path.hpp"
#include "platform/executable_path.hpp"

namespace quorvin {

std::expected<std::filesystem::path, GeneratorError> resource_path() {
  auto to_generator_error = [](platform::IoError error) {
    return GeneratorError{GeneratorError::IO{std::move(error)}};
  };
  const auto executable = platform::executable_path();
  if (!executable) return std::unexpected(to_generator_error(executable.error()));
  // The folder is taken from the executable's own path, so the working directory plays no part.
  auto resolved = platform::canonical_path(executable->parent_path() / "GLSL");
  if (!resolved) return std::unexpected(to_generator_error(resolved.error()));
  return std::move(*resolved);
}

}  // namespace quorvin
