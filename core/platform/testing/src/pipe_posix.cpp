/*
 * Makes POSIX pipes and moves whole byte blocks through them, aborting on any system failure.
 */
#include "platform_testing/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "die.hpp"
#include "retry_posix.hpp"

namespace platform::testing {
namespace {

using detail::die;

using platform::detail::retry_on_interrupt;

}  // namespace

Pipe make_pipe() {
  int fds[2];
  // Both ends close on exec, so a spawned child gets them only through an explicit dup2 mapping.
  if (::pipe2(fds, O_CLOEXEC) != 0) die("pipe2");
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Loops over partial writes until every byte is written.
void write_bytes(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = retry_on_interrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (count <= 0) die("write");
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

// Blocks until the write end is closed everywhere. End of input returns the bytes collected so
// far.
std::vector<std::uint8_t> read_to_end(int fd) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t count = retry_on_interrupt([&] { return ::read(fd, chunk, sizeof chunk); });
    if (count < 0) die("read");
    if (count == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
}

}  // namespace platform::testing
