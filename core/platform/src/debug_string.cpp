#include "platform/debug_string.hpp"

#include <charconv>
#include <cstdint>
#include <ostream>

#include "platform/utf8.hpp"
#include "unicode_tables.hpp"

namespace platform {
namespace {

bool needs_unicode_escape(char32_t code_point) {
  if (code_point < 0x80) {
    // In ASCII only C0 controls and DEL need escaping; tab, newline, carriage return and NUL never
    // reach here, because the switch names them.
    return code_point < 0x20 || code_point == 0x7F;
  }
  return in_ranges(kNotPrintable, code_point) || in_ranges(kCombiningMarks, code_point);
}

// Writes \u{hex}, leaving the stream's number format alone.
void write_unicode_escape(std::ostream& out, char32_t code_point) {
  // Eight hex digits hold any 32-bit value.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(code_point), 16).ptr;
  out << "\\u{" << std::string_view(digits, static_cast<std::size_t>(end - digits)) << '}';
}

}  // namespace

void write_debug_string(std::ostream& out, std::string_view text) {
  out << '"';
  while (!text.empty()) {
    const Utf8Step step = decode_utf8(text);
    switch (step.code_point) {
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
      // A kNotUtf8 step is one byte long, so each bad byte gets its own replacement character.
      case kNotUtf8:
        out << "\xEF\xBF\xBD";  // U+FFFD
        break;
      default:
        if (needs_unicode_escape(step.code_point)) {
          write_unicode_escape(out, step.code_point);
        } else {
          // The code point's original step.length bytes are copied, not re-encoded.
          out.write(text.data(), static_cast<std::streamsize>(step.length));
        }
    }
    text.remove_prefix(step.length);
  }
  out << '"';
}

}  // namespace platform
