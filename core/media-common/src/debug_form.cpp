#include "media_common/debug_form.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "unicode_tables.hpp"

namespace media::common::debug {
namespace {

// Stands for a byte that is not part of a well-formed UTF-8 sequence.
constexpr char32_t kInvalid = 0xffff'ffff;

// Decodes one code point at `p`; returns it and advances, or returns
// kInvalid and skips one byte when the bytes are not UTF-8.
char32_t next_code_point(const unsigned char*& p, const unsigned char* end) {
  const unsigned char lead = *p;
  if (lead < 0x80) {
    ++p;
    return lead;
  }
  std::size_t len = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  char32_t cp = lead & (0x7f >> len);
  if (lead < 0xc2 || lead > 0xf4 || static_cast<std::size_t>(end - p) < len) {
    ++p;
    return kInvalid;
  }
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xc0) != 0x80) {
      ++p;
      return kInvalid;
    }
    cp = (cp << 6) | (p[i] & 0x3f);
  }
  constexpr char32_t kMinForLen[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLen[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
    ++p;
    return kInvalid;
  }
  p += len;
  return cp;
}

bool needs_unicode_escape(char32_t cp) {
  if (cp < 0x80) {
    return cp < 0x20 || cp == 0x7f;
  }
  return in_ranges(kNotPrintable, cp) || in_ranges(kCombiningMarks, cp);
}

// Writes \u{hex}, lower case without leading zeros, leaving the stream's
// number format alone; in one write, as a long text of control characters
// is mostly these.
void write_unicode_escape(std::ostream& out, char32_t cp) {
  char escape[16] = {'\\', 'u', '{'};
  char* end = std::to_chars(escape + 3, escape + sizeof escape, static_cast<std::uint32_t>(cp), 16).ptr;
  *end++ = '}';
  out.write(escape, end - escape);
}

}  // namespace

void write_text(std::ostream& out, std::string_view value) {
  out << '"';
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const auto* const end = p + value.size();
  while (p != end) {
    const auto* const start = p;
    const char32_t cp = next_code_point(p, end);
    switch (cp) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      case '\0':
        out << "\\0";
        break;
      default:
        if (needs_unicode_escape(cp)) {
          write_unicode_escape(out, cp);
        } else if (cp == kInvalid) {
          out << "\xef\xbf\xbd";  // U+FFFD
        } else {
          out.write(reinterpret_cast<const char*>(start), p - start);
        }
    }
  }
  out << '"';
}

void write_float(std::ostream& out, float value) {
  if (std::isnan(value)) {
    out << "NaN";
    return;
  }
  if (std::isinf(value)) {
    out << (value < 0 ? "-inf" : "inf");
    return;
  }
  if (value == 0.0f) {
    out << (std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
  // The shortest digits that read back as the same float, as d.ddde±XX.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, result.ptr);
  const std::size_t e_pos = text.find('e');
  std::string digits;
  bool negative = false;
  for (char c : text.substr(0, e_pos)) {
    if (c == '-') {
      negative = true;
    } else if (c != '.') {
      digits += c;
    }
  }
  // from_chars takes no '+' sign.
  std::string_view exponent_text = text.substr(e_pos + 1);
  if (exponent_text.front() == '+') {
    exponent_text.remove_prefix(1);
  }
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  const int count = static_cast<int>(digits.size());

  if (negative) {
    out << '-';
  }
  const float magnitude = std::fabs(value);
  if (magnitude < 1e-4f || magnitude >= 1e16f) {
    out << digits[0];
    if (count > 1) {
      out << '.' << std::string_view(digits).substr(1);
    }
    out << 'e' << exponent;
  } else if (exponent >= count - 1) {
    out << digits << std::string(static_cast<std::size_t>(exponent - (count - 1)), '0') << ".0";
  } else if (exponent >= 0) {
    const auto point = static_cast<std::size_t>(exponent + 1);
    out << std::string_view(digits).substr(0, point) << '.' << std::string_view(digits).substr(point);
  } else {
    out << "0." << std::string(static_cast<std::size_t>(-exponent - 1), '0') << digits;
  }
}

void write_bytes(std::ostream& out, std::span<const std::uint8_t> value) {
  out << '[';
  const char* separator = "";
  for (std::uint8_t byte : value) {
    out << separator << static_cast<unsigned>(byte);
    separator = ", ";
  }
  out << ']';
}

}  // namespace media::common::debug
