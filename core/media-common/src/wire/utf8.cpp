#include "media_common/wire/utf8.hpp"

#include <cstddef>
#include <cstring>

namespace media::common::wire {

bool is_utf8_slow(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  while (p != end) {
    // Texts are mostly ASCII: test eight bytes at a time.
    if (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if ((chunk & 0x8080'8080'8080'8080u) == 0) {
        p += 8;
        continue;
      }
    }
    const std::uint8_t lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    std::size_t len;
    // The allowed range of the second byte narrows for E0, ED, F0 and F4.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      len = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      len = 3;
      low = lead == 0xe0 ? 0xa0 : 0x80;
      high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      len = 4;
      low = lead == 0xf0 ? 0x90 : 0x80;
      high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < len) {
      return false;
    }
    if (p[1] < low || p[1] > high) {
      return false;
    }
    for (std::size_t i = 2; i < len; ++i) {
      if ((p[i] & 0xc0) != 0x80) {
        return false;
      }
    }
    p += len;
  }
  return true;
}

}  // namespace media::common::wire
