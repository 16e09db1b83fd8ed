/*
 * Connects test clients to local stream sockets in the Linux abstract namespace and probes them.
 * `readable_within` and `at_end` together tell a closed peer apart from a quiet one.
 */
#include "platform_testing/local_client.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "retry_posix.hpp"

namespace platform::testing {

using platform::detail::retry_on_interrupt;

UniqueFd connect_local(const std::string& name) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path starts with a zero byte, which puts the name in the abstract namespace.
  std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
  // The length counts that zero byte plus the name, with no terminator.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const int result = retry_on_interrupt(
      [&] { return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length); });
  // An empty descriptor means the connection failed.
  if (result != 0) return UniqueFd();
  return fd;
}

// Also true when the peer has closed, since poll reports a hang-up. A negative wait has no limit.
bool readable_within(platform::detail::RawHandle fd, int milliseconds) {
  pollfd entry{fd, POLLIN, 0};
  return retry_on_interrupt([&] { return ::poll(&entry, 1, milliseconds); }) > 0;
}

// Consumes one byte when data is waiting. True only for a read of zero, meaning end of stream.
bool at_end(platform::detail::RawHandle fd) {
  char byte = 0;
  return retry_on_interrupt([&] { return ::read(fd, &byte, 1); }) == 0;
}

}  // namespace platform::testing
