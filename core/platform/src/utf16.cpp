/*
 * Converts between UTF-16 and UTF-8. each_code_point joins surrogate pairs into code points and
 * append_utf8 writes each code point as one to four bytes. The two UTF-8 producers differ only on
 * an unpaired surrogate: utf8_from_utf16 returns nothing, while the lossy one writes U+FFFD. The
 * reverse direction decodes with decode_utf8 and splits code points above U+FFFF into surrogate
 * pairs.
 */
#include "platform/utf16.hpp"

#include <cstddef>
#include <cstdint>

#include "platform/utf8.hpp"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(std::string& out, char32_t code) {
  auto byte = [&out](std::uint32_t value) { out += static_cast<char>(value); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

// Walks `text` by code point; an unpaired surrogate is handed over as it is.
template <typename Visit>
void each_code_point(std::u16string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      visit(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      visit(static_cast<char32_t>(unit));
    }
  }
}

bool is_surrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

}  // namespace

std::optional<std::string> utf8_from_utf16(std::u16string_view text) {
  std::string out;
  bool valid = true;
  each_code_point(text, [&](char32_t code) {
    // An unpaired surrogate is still encoded, but valid stays false, so the whole result is
    // dropped.
    valid = valid && !is_surrogate(code);
    append_utf8(out, code);
  });
  if (!valid) return std::nullopt;
  return out;
}

std::string utf8_from_utf16_lossy(std::u16string_view text) {
  std::string out;
  each_code_point(text, [&](char32_t code) { append_utf8(out, is_surrogate(code) ? kReplacement : code); });
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto [decoded, length] = decode_utf8(text.substr(i));
    // decode_utf8 reports a one-byte step for malformed input, so each bad byte becomes its own
    // U+FFFD.
    const char32_t code = decoded == kNotUtf8 ? kReplacement : decoded;
    i += length;
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // Example: U+1F600 minus 0x10000 is 0xF600, which splits into D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace platform
