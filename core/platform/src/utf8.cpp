#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// decode_utf8's work, with a length of 0 for bytes that are not UTF-8. It is
// inlined into is_utf8, which looks at the length alone: the code point's
// arithmetic drops out there, leaving a check as lean as a validator of its
// own (the codec's check of texts runs on it).
//
// The bounds of the second byte narrow after E0, ED, F0 and F4 (Unicode's
// table of well-formed sequences): that alone rules out the overlong forms,
// the surrogates and whatever lies above U+10FFFF.
[[gnu::always_inline]] inline Utf8Step decode(const std::uint8_t* p, const std::uint8_t* end) {
  constexpr Utf8Step kMalformed{kNotUtf8, 0};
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
    return kMalformed;
  }
  if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) {
    return kMalformed;
  }
  code_point = (code_point << 6) | (p[1] & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      return kMalformed;
    }
    code_point = (code_point << 6) | (p[i] & 0x3F);
  }
  return {code_point, length};
}

const std::uint8_t* begin_of(std::string_view bytes) { return reinterpret_cast<const std::uint8_t*>(bytes.data()); }

}  // namespace

Utf8Step decode_utf8(std::string_view bytes) {
  const Utf8Step step = decode(begin_of(bytes), begin_of(bytes) + bytes.size());
  return step.length != 0 ? step : Utf8Step{kNotUtf8, 1};
}

bool is_utf8(std::string_view bytes) {
  const std::uint8_t* p = begin_of(bytes);
  const std::uint8_t* const end = p + bytes.size();
  while (p != end) {
    // Texts are mostly ASCII: eight bytes at a time while they are.
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080'8080'8080'8080u) == 0) {
        p += 8;
        continue;
      }
    }
    const std::size_t length = decode(p, end).length;
    if (length == 0) {
      return false;
    }
    p += length;
  }
  return true;
}

}  // namespace platform
