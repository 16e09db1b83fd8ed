/*
 * Looks up the effective user's name in the password database with getpwuid_r, enlarging the
 * buffer on ERANGE, and returns the name only when it is UTF-8.
 */
#include "platform/user_name.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/utf8.hpp"

namespace platform {

std::optional<std::string> current_user_name() {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int status = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // Doubling stops once the buffer reaches 1 MiB; an ERANGE after that falls through to the
    // nullopt below.
    if (status == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0 || found == nullptr || found->pw_name == nullptr) return std::nullopt;
    std::string name(found->pw_name);
    if (!is_utf8(name)) return std::nullopt;
    return name;
  }
}

}  // namespace platform
