#pragma once

// The single-line debug form of messages and their values:
//   Name { field: value, other: value }    a message; a message without fields is its name alone
//   "text"                                 with \" \\ \n \r \t \0 and \u{hex} escapes
//   1.0  -0.0  1e16  1e-5  NaN  inf        floats, shortest text that reads back the same
//   [1, 2, 255]                            bytes and lists
//   None  Some(value)                      optional values and oneofs
// Use the wrappers below with operator<<, and MessageForm for a message.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/debug_string.hpp"

namespace media::common::debug {

// Writes `value` between double quotes with the escapes above. Bytes that are
// not UTF-8 (never produced by decoding) print as U+FFFD.
inline void write_text(std::ostream& out, std::string_view value) { platform::write_debug_string(out, value); }

// Writes the float form: "0.5", "-0.0", "1e16", "-1.5e-7", "NaN", "inf".
void write_float(std::ostream& out, float value);

// Writes the byte values in decimal as a list: "[1, 2, 255]".
void write_bytes(std::ostream& out, std::span<const std::uint8_t> value);

struct Text {
  std::string_view value;
  friend std::ostream& operator<<(std::ostream& out, Text text) {
    write_text(out, text.value);
    return out;
  }
};

struct Float {
  float value;
  friend std::ostream& operator<<(std::ostream& out, Float number) {
    write_float(out, number.value);
    return out;
  }
};

struct Bytes {
  std::span<const std::uint8_t> value;
  friend std::ostream& operator<<(std::ostream& out, Bytes bytes) {
    write_bytes(out, bytes.value);
    return out;
  }
};

struct Bool {
  bool value;
  friend std::ostream& operator<<(std::ostream& out, Bool flag) { return out << (flag.value ? "true" : "false"); }
};

// A list whose elements print with their own operator<<.
template <class T>
struct List {
  const std::vector<T>& value;
  friend std::ostream& operator<<(std::ostream& out, const List& list) {
    out << '[';
    const char* separator = "";
    for (const T& element : list.value) {
      out << separator << element;
      separator = ", ";
    }
    return out << ']';
  }
};

// "None", or "Some(" + the value's form + ")"; for a oneof the value is the
// member, which prints "Member(" + payload + ")".
template <class T>
struct Optional {
  const std::optional<T>& value;
  friend std::ostream& operator<<(std::ostream& out, const Optional& optional) {
    if (!optional.value) {
      return out << "None";
    }
    return out << "Some(" << *optional.value << ')';
  }
};

// An enum value: its name when it has one (non-null), else the number.
struct EnumValue {
  const char* name;
  std::int32_t value;
  friend std::ostream& operator<<(std::ostream& out, EnumValue e) {
    return e.name != nullptr ? out << e.name : out << e.value;
  }
};

// An enum whose named values are 0 to names.size() - 1, in that order.
template <class E>
[[nodiscard]] EnumValue enum_value(E value, std::span<const char* const> names) {
  const auto number = static_cast<std::int32_t>(value);
  const bool named = number >= 0 && static_cast<std::size_t>(number) < names.size();
  return {named ? names[static_cast<std::size_t>(number)] : nullptr, number};
}

[[nodiscard]] inline Text text(std::string_view value) { return {value}; }
[[nodiscard]] inline Float float32(float value) { return {value}; }
[[nodiscard]] inline Bytes bytes(std::span<const std::uint8_t> value) { return {value}; }
[[nodiscard]] inline Bool boolean(bool value) { return {value}; }
template <class T>
[[nodiscard]] List<T> list(const std::vector<T>& value) {
  return {value};
}
template <class T>
[[nodiscard]] Optional<T> optional(const std::optional<T>& value) {
  return {value};
}

// Writes a message: MessageForm(out, "Name").field("a", x).field("b", y).finish().
class MessageForm {
 public:
  MessageForm(std::ostream& out, std::string_view name) : out_(out) { out_ << name; }

  template <class T>
  MessageForm& field(std::string_view name, const T& value) {
    out_ << (has_fields_ ? ", " : " { ") << name << ": " << value;
    has_fields_ = true;
    return *this;
  }

  std::ostream& finish() { return has_fields_ ? out_ << " }" : out_; }

 private:
  std::ostream& out_;
  bool has_fields_ = false;
};

// Writes "Member(" + the payload's form + ")", the form of a oneof member.
template <class T>
std::ostream& write_member(std::ostream& out, std::string_view member, const T& payload) {
  return out << member << '(' << payload << ')';
}

// Writes the set member of a oneof held as a variant, names[i] being the
// member name of alternative i: "Member(" + payload + ")".
template <class... Members>
std::ostream& write_oneof_member(std::ostream& out, const std::variant<Members...>& oneof,
                                 const std::array<std::string_view, sizeof...(Members)>& names) {
  return std::visit(
      [&](const auto& payload) -> std::ostream& { return write_member(out, names[oneof.index()], payload); }, oneof);
}

// The debug form of anything printable, as a string.
template <class T>
[[nodiscard]] std::string to_string(const T& value) {
  std::ostringstream out;
  out << value;
  return std::move(out).str();
}

}  // namespace media::common::debug
