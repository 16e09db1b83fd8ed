#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace platform {

// The bounds of the second byte narrow after E0, ED, F0 and F4 (Unicode's
// table of well-formed sequences): that alone rules out the overlong forms,
// the surrogates and whatever lies above U+10FFFF.
Utf8Step decode_utf8(std::string_view bytes) {
  const auto* const p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint8_t lead = p[0];
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length;
  char32_t code_point;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {kNotUtf8, 1};
  }
  if (bytes.size() < length || p[1] < low || p[1] > high) {
    return {kNotUtf8, 1};
  }
  code_point = (code_point << 6) | (p[1] & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      return {kNotUtf8, 1};
    }
    code_point = (code_point << 6) | (p[i] & 0x3F);
  }
  return {code_point, length};
}

bool is_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // Texts are mostly ASCII: eight bytes at a time while they are.
    if (bytes.size() >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data(), 8);
      if ((word & 0x8080'8080'8080'8080u) == 0) {
        bytes.remove_prefix(8);
        continue;
      }
    }
    const Utf8Step step = decode_utf8(bytes);
    if (step.code_point == kNotUtf8) {
      return false;
    }
    bytes.remove_prefix(step.length);
  }
  return true;
}

}  // namespace platform
