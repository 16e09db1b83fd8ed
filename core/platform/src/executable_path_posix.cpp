#include "platform/executable_path.hpp"

#include <unistd.h>

#include <string>

namespace platform {

std::expected<std::filesystem::path, IoError> executable_path() {
  // readlink does not say whether it cut the name short: grow until it fits.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(IoError::last_os_error());
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return std::filesystem::path(std::move(buffer));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
