#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media_common/wire/wire_type.hpp"

namespace media::common {

// Why a body did not decode: a description and the (message, field) pairs of
// the fields the failure passed through, innermost first.
class DecodeError {
 public:
  explicit DecodeError(std::string description);
  DecodeError(const DecodeError& other);
  DecodeError(DecodeError&& other) noexcept = default;
  DecodeError& operator=(const DecodeError& other);
  DecodeError& operator=(DecodeError&& other) noexcept = default;
  ~DecodeError() = default;

  // The descriptions that the codec produces.
  [[nodiscard]] static DecodeError invalid_varint();
  [[nodiscard]] static DecodeError invalid_key_value(std::uint64_t key);
  [[nodiscard]] static DecodeError invalid_wire_type_value(std::uint64_t wire_type);
  [[nodiscard]] static DecodeError invalid_tag_value_zero();
  [[nodiscard]] static DecodeError invalid_wire_type(wire::WireType found, wire::WireType expected);
  [[nodiscard]] static DecodeError buffer_underflow();
  [[nodiscard]] static DecodeError delimited_length_exceeded();
  [[nodiscard]] static DecodeError recursion_limit_reached();
  [[nodiscard]] static DecodeError unexpected_end_group_tag();
  [[nodiscard]] static DecodeError invalid_utf8();

  [[nodiscard]] const std::string& description() const;
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& stack() const;

  // Records that the error left the reading of `field` of `message`.
  void push(std::string_view message, std::string_view field);

  // "failed to decode Protobuf message: " + "Message.field: " per pair + description.
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const DecodeError& a, const DecodeError& b);

 private:
  struct Details {
    std::string description;
    std::vector<std::pair<std::string, std::string>> stack;
  };
  // One pointer: results that carry a DecodeError stay small on the success
  // path, which is every field of a valid body.
  std::unique_ptr<Details> details_;
};

// Prints the same text as to_string().
std::ostream& operator<<(std::ostream& out, const DecodeError& error);

// Result of reading one field.
using MergeResult = std::expected<void, DecodeError>;

// Appends the pair (message, field) when `result` failed; passes it on.
[[nodiscard]] inline MergeResult in_field(MergeResult result, std::string_view message, std::string_view field) {
  if (!result) [[unlikely]] {
    result.error().push(message, field);
  }
  return result;
}

}  // namespace media::common
