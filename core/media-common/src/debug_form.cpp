/*
 * Writes floats and byte spans in their debug form. write_float names NaN, the infinities and
 * signed zero outright. Any other value takes the shortest round-trip digits from to_chars in
 * scientific form, then lays them out as d.dddeX with no plus sign, or as a plain decimal with at
 * least one digit after the point. write_bytes prints the decimal byte values inside brackets.
 */
#include "media_common/debug_form.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace media::common::debug {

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
  // Below 1e-4 or from 1e16 up, the value prints in exponent form: 1.5e16 has digits "15" and
  // exponent 16, giving 1.5e16.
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
