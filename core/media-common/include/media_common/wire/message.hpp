#pragma once

// The codecs of message-valued fields and of whole messages, over the members
// that every message struct of this package has:
//   MergeResult merge_field(number, wire_type, input, budget)  reads one field;
//   std::size_t encoded_len() const                            its body length;
//   void encode_fields(std::vector<std::uint8_t>&) const       appends its body.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/output.hpp"

namespace media::common::wire {

template <class M>
concept Message = std::default_initializable<M> &&
                  requires(M& message, std::uint32_t number, WireType wire_type, Input& input) {
                    { message.merge_field(number, wire_type, input, number) } -> std::same_as<MergeResult>;
                  };

template <class M>
concept EncodableMessage = requires(const M& message, std::vector<std::uint8_t>& out) {
  { message.encoded_len() } -> std::same_as<std::size_t>;
  message.encode_fields(out);
};

// --- decoding ---

// Reads `bytes`, a whole packet body, as one message with the budget 100.
// Nothing of a partly read message is returned.
template <Message M>
[[nodiscard]] std::expected<M, DecodeError> decode_message(std::span<const std::uint8_t> bytes) {
  // Every path returns `result`, so it is built in place. M{} rather than a
  // value-initialized M, which would first zero-fill the whole struct.
  std::expected<M, DecodeError> result(std::in_place, M{});
  Input input(bytes);
  while (!input.empty()) {
    auto key = input.read_key();
    if (!key) [[unlikely]] {
      result = std::unexpected(std::move(key).error());
      return result;
    }
    if (auto merged = result->merge_field(key->number, key->wire_type, input, kRecursionLimit); !merged) [[unlikely]] {
      result = std::unexpected(std::move(merged).error());
      return result;
    }
  }
  return result;
}

// Reads the nested frame of a message field into `message`: the fields that
// the body carries are applied on top of what it holds.
template <Message M>
[[nodiscard]] MergeResult merge_message(WireType wire_type, Input& input, std::uint32_t budget, M& message) {
  return input.read_nested(wire_type, budget,
                           [&message](std::uint32_t number, WireType inner_type, Input& in, std::uint32_t inner_budget) {
                             return message.merge_field(number, inner_type, in, inner_budget);
                           });
}

// An optional message field: a default value is set when absent, then merged into.
template <Message M>
[[nodiscard]] MergeResult merge_optional_message(WireType wire_type, Input& input, std::uint32_t budget,
                                                 std::optional<M>& message) {
  if (!message) {
    message.emplace(M{});  // not emplace(): see decode_message
  }
  return merge_message(wire_type, input, budget, *message);
}

// A repeated message field: each occurrence appends one element.
template <Message M>
[[nodiscard]] MergeResult merge_repeated_message(WireType wire_type, Input& input, std::uint32_t budget,
                                                 std::vector<M>& messages) {
  M element;
  auto merged = merge_message(wire_type, input, budget, element);
  if (merged) [[likely]] {
    messages.push_back(std::move(element));
  }
  return merged;
}

// A oneof member: merges into the held value when the oneof holds `Member`;
// otherwise reads a default `Member` and, only when that succeeds, replaces
// whatever the oneof held.
template <Message Member, class... Members>
[[nodiscard]] MergeResult merge_oneof_member(WireType wire_type, Input& input, std::uint32_t budget,
                                             std::optional<std::variant<Members...>>& oneof) {
  if (!oneof) {
    // Nothing held to keep: read in place, and leave the oneof empty again
    // on failure.
    auto merged = merge_message(wire_type, input, budget,
                                std::get<Member>(oneof.emplace(std::in_place_type<Member>)));
    if (!merged) [[unlikely]] {
      oneof.reset();
    }
    return merged;
  }
  if (auto* held = std::get_if<Member>(&*oneof)) {
    return merge_message(wire_type, input, budget, *held);
  }
  Member member;
  auto merged = merge_message(wire_type, input, budget, member);
  if (merged) {
    oneof.emplace(std::in_place_type<Member>, std::move(member));
  }
  return merged;
}

// --- encoding ---

// The bytes of `message` written as field `number`: key, body length, body.
template <EncodableMessage M>
[[nodiscard]] std::size_t message_field_len(std::uint32_t number, const M& message) {
  return length_delimited_field_len(number, message.encoded_len());
}

template <EncodableMessage M>
[[nodiscard]] std::size_t optional_message_field_len(std::uint32_t number, const std::optional<M>& message) {
  return message ? message_field_len(number, *message) : 0;
}

template <EncodableMessage M>
[[nodiscard]] std::size_t repeated_message_field_len(std::uint32_t number, const std::vector<M>& messages) {
  std::size_t len = 0;
  for (const M& message : messages) {
    len += message_field_len(number, message);
  }
  return len;
}

// Appends `message` as field `number`, also when its body is empty. The body
// is written first and its length put in front of it afterwards: asking each
// nested message for its length before writing it would measure the inner
// messages of a deep tree once per level above them.
template <EncodableMessage M>
void encode_message_field(std::vector<std::uint8_t>& out, std::uint32_t number, const M& message) {
  put_key(out, number, WireType::LengthDelimited);
  const std::size_t at = out.size();
  out.push_back(0);
  message.encode_fields(out);
  const std::size_t len = out.size() - at - 1;
  if (len < 0x80) [[likely]] {
    out[at] = static_cast<std::uint8_t>(len);
    return;
  }
  // A longer body needs more length bytes: move it up to make room.
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at + 1), varint_len(len) - 1, 0);
  write_varint(out.data() + at, len);
}

template <EncodableMessage M>
void encode_optional_message_field(std::vector<std::uint8_t>& out, std::uint32_t number,
                                   const std::optional<M>& message) {
  if (message) {
    encode_message_field(out, number, *message);
  }
}

template <EncodableMessage M>
void encode_repeated_message_field(std::vector<std::uint8_t>& out, std::uint32_t number,
                                   const std::vector<M>& messages) {
  for (const M& message : messages) {
    encode_message_field(out, number, message);
  }
}

// A oneof held as an optional variant whose alternative i is the message
// field numbers[i]: the set member as its field, also with an empty body;
// nothing when no member is set.
template <EncodableMessage... Members>
[[nodiscard]] std::size_t oneof_field_len(const std::optional<std::variant<Members...>>& oneof,
                                          const std::array<std::uint32_t, sizeof...(Members)>& numbers) {
  if (!oneof) {
    return 0;
  }
  return std::visit([&](const auto& member) { return message_field_len(numbers[oneof->index()], member); }, *oneof);
}

template <EncodableMessage... Members>
void encode_oneof_field(std::vector<std::uint8_t>& out, const std::optional<std::variant<Members...>>& oneof,
                        const std::array<std::uint32_t, sizeof...(Members)>& numbers) {
  if (oneof) {
    std::visit([&](const auto& member) { encode_message_field(out, numbers[oneof->index()], member); }, *oneof);
  }
}

// The room test of a top-level encode: the encoded length must fit in what is
// left below the largest signed 64-bit size. A vector never grows that far,
// so a buffer that holds the message in memory always passes.
[[nodiscard]] inline bool has_room(std::size_t buffer_len, std::size_t encoded_len) {
  constexpr auto kMaxLen = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  return buffer_len <= kMaxLen && encoded_len <= kMaxLen - buffer_len;
}

// Appends the encoding of a top-level message. Cannot fail.
template <EncodableMessage M>
void encode_message(const M& message, std::vector<std::uint8_t>& out) {
  const std::size_t len = message.encoded_len();
  if (!has_room(out.size(), len)) [[unlikely]] {
    std::abort();  // unreachable for a buffer in memory, see has_room
  }
  out.reserve(out.size() + len);
  message.encode_fields(out);
}

// The members of a message without fields: every field of its body is skipped.
struct NoFields {
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, WireType wire_type, Input& input, std::uint32_t budget) {
    return input.skip(number, wire_type, budget);
  }
  [[nodiscard]] std::size_t encoded_len() const { return 0; }
  void encode_fields(std::vector<std::uint8_t>& /*out*/) const {}

  friend bool operator==(const NoFields&, const NoFields&) = default;
};

}  // namespace media::common::wire
