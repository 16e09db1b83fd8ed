#include "platform/user_name.hpp"

#include <windows.h>

#include <string>

#include "wide_windows.hpp"

namespace platform {

std::optional<std::string> current_user_name() {
  // Room for the longest user name and its NUL (UNLEN + 1).
  std::wstring buffer(257, L'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!::GetUserNameW(buffer.data(), &size) || size == 0) return std::nullopt;
  // The size counts the terminating NUL.
  buffer.resize(size - 1);
  return detail::from_wide(buffer);
}

}  // namespace platform
