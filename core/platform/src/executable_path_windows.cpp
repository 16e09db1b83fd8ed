#include "platform/executable_path.hpp"

#include <windows.h>

#include <string>

namespace platform {

std::expected<std::filesystem::path, IoError> executable_path() {
  // A name cut short fills the buffer exactly: grow until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::unexpected(IoError::last_os_error());
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(std::move(buffer));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
