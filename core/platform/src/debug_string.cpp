#include "platform/debug_string.hpp"

#include <ostream>

namespace platform {

void write_debug_string(std::ostream& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out << '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out << "\\\""; continue;
      case '\\': out << "\\\\"; continue;
      case '\n': out << "\\n"; continue;
      case '\r': out << "\\r"; continue;
      case '\t': out << "\\t"; continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      out << "\\u{" << kHex[byte >> 4] << kHex[byte & 0xF] << '}';
    } else {
      out << c;
    }
  }
  out << '"';
}

}  // namespace platform
