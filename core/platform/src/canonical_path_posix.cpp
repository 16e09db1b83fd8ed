/*
 * Resolves links, dot and dot-dot through realpath; every component must exist, otherwise errno's
 * error is returned.
 */
#include "platform/canonical_path.hpp"

#include <stdlib.h>

#include <memory>

namespace platform {

std::expected<std::filesystem::path, IoError> canonical_path(const std::filesystem::path& path) {
  // With nullptr, realpath allocates the result, and free releases it.
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return std::unexpected(IoError::last_os_error());
  return std::filesystem::path(resolved.get());
}

}  // namespace platform
