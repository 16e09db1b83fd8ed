#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// `value` in the UTF-8 pattern of `length` bytes (1 to 4), whether or not
// that is its shortest form or a code point at all: the raw material of
// overlong forms, encoded surrogates and values above U+10FFFF. Written from
// the bit patterns alone, independently of the decoders under test.
[[nodiscard]] inline std::string encode_utf8(std::uint32_t value, std::size_t length) {
  static constexpr std::uint8_t kLeadMarker[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  std::string bytes(length, '\0');
  for (std::size_t i = length - 1; i > 0; --i) {
    bytes[i] = static_cast<char>(0x80 | (value & 0x3F));
    value >>= 6;
  }
  bytes[0] = static_cast<char>(kLeadMarker[length] | value);
  return bytes;
}

struct Utf8Case {
  std::string name;
  std::string bytes;
  bool valid;
};

// Byte strings on every edge of UTF-8: the first and last code point of each
// length and around the surrogates; every truncation of those; a wrong byte
// in each continuation place; overlong forms; surrogates; values above
// U+10FFFF; bytes that never start a sequence.
[[nodiscard]] inline std::vector<Utf8Case> utf8_cases() {
  std::vector<Utf8Case> cases;
  const auto add = [&cases](std::string name, std::string bytes, bool valid) {
    cases.push_back({std::move(name), std::move(bytes), valid});
  };
  const auto hex = [](std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
      text.insert(text.begin(), kDigits[value & 0xF]);
      value >>= 4;
    } while (value != 0);
    return "U+" + text;
  };
  const auto shortest_length = [](std::uint32_t code_point) -> std::size_t {
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
  };

  for (const std::uint32_t code_point : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFu, 0x1000u, 0xD7FFu, 0xE000u, 0xFFFDu,
                                         0xFFFFu, 0x10000u, 0x3FFFFu, 0x40000u, 0xFFFFFu, 0x100000u, 0x10FFFFu}) {
    const std::size_t length = shortest_length(code_point);
    const std::string bytes = encode_utf8(code_point, length);
    add(hex(code_point), bytes, true);
    for (std::size_t cut = 1; cut < length; ++cut) {
      add(hex(code_point) + " cut to " + std::to_string(cut) + " bytes", bytes.substr(0, cut), false);
    }
    for (std::size_t at = 1; at < length; ++at) {
      for (const char wrong : {'\x41', '\xC0', '\xFF'}) {
        std::string broken = bytes;
        broken[at] = wrong;
        add(hex(code_point) + " byte " + std::to_string(at) + " not a continuation", broken, false);
      }
    }
    for (std::size_t longer = length + 1; longer <= 4; ++longer) {
      add(hex(code_point) + " overlong in " + std::to_string(longer) + " bytes", encode_utf8(code_point, longer),
          false);
    }
  }
  for (const std::uint32_t surrogate : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu}) {
    add(hex(surrogate) + " surrogate", encode_utf8(surrogate, 3), false);
  }
  for (const std::uint32_t above : {0x110000u, 0x13FFFFu, 0x140000u, 0x1FFFFFu}) {
    add(hex(above) + " above U+10FFFF", encode_utf8(above, 4), false);
  }
  for (const int lead : {0x80, 0xBF, 0xC0, 0xC1, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF}) {
    add("lead byte " + std::to_string(lead), std::string(1, static_cast<char>(lead)) + "\x80\x80\x80", false);
  }
  return cases;
}

}  // namespace platform::testing
