#include "platform/canonical_path.hpp"

#include <windows.h>

#include <string>

#include "platform/unique_handle.hpp"

namespace platform {

std::expected<std::filesystem::path, IoError> canonical_path(const std::filesystem::path& path) {
  // No access asked for, and backup semantics, so that a folder opens too.
  const UniqueHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::unexpected(IoError::last_os_error());
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // Flags 0: the normalized name, with the drive letter ("\\?\C:\...").
    const DWORD length = ::GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return std::unexpected(IoError::last_os_error());
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(std::move(buffer));
    }
    // Too small: the length asked for counts the terminating NUL.
    buffer.resize(length);
  }
}

}  // namespace platform
