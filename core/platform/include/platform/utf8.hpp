#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The one UTF-8 decoder of the programs: every other reading of UTF-8 (the
// UTF-16 conversion, the debug form of texts, the codec's check of texts)
// builds on it.

// What `decode_utf8` answers for bytes that do not start a well-formed
// sequence; never a code point.
inline constexpr char32_t kNotUtf8 = 0xFFFF'FFFF;

// The code point that starts a text, and how many bytes encode it.
struct Utf8Step {
  char32_t code_point;
  std::size_t length;

  friend bool operator==(Utf8Step, Utf8Step) = default;
};

// Decodes the code point at the start of `bytes`, which must not be empty.
// A stray continuation byte, a truncated sequence, an overlong form, a
// surrogate or anything above U+10FFFF gives {kNotUtf8, 1}: the caller moves
// on by one byte.
[[nodiscard]] Utf8Step decode_utf8(std::string_view bytes);

// True when `bytes` are well-formed UTF-8 throughout.
[[nodiscard]] bool is_utf8(std::string_view bytes);

}  // namespace platform
