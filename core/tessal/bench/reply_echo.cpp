// The least a generator can be: answers every packet on standard input with
// the generator's fixed reply packet, with blocking system calls and nothing
// else, until its input ends.
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

bool read_exact(std::uint8_t* into, std::size_t count) {
  while (count > 0) {
    const ssize_t got = ::read(STDIN_FILENO, into, count);
    if (got <= 0) return false;
    into += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

int main() {
  static constexpr std::uint8_t kReply[] = {4, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02, 0x0a, 0x00};
  std::vector<std::uint8_t> body;
  for (;;) {
    std::uint8_t length_bytes[8];
    if (!read_exact(length_bytes, sizeof length_bytes)) return 0;
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | length_bytes[i];
    body.resize(length);
    if (!read_exact(body.data(), body.size())) return 1;
    if (::write(STDOUT_FILENO, kReply, sizeof kReply) != static_cast<ssize_t>(sizeof kReply)) return 1;
  }
}
