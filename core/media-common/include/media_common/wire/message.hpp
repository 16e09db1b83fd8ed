#pragma once

// The codecs of message-valued fields and of whole messages, over the members
// that every message struct of this package has:
//   MergeResult merge_field(number, wire_type, input, budget)  reads one field;
//   std::size_t encoded_len() const                            its body length;
//   std::uint8_t* encode_fields(std::uint8_t* end) const       writes its body just before
//                                                              `end`, its last field first
//                                                              (see output.hpp), and returns
//                                                              its start: encoded_len() bytes.

#include <algorithm>
#include <array>
#include <cassert>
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
#include "media_common/wire/compiler.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/output.hpp"

namespace media::common::wire {

template <class M>
concept Message = std::default_initializable<M> &&
                  requires(M& message, std::uint32_t number, WireType wire_type, Input& input) {
                    { message.merge_field(number, wire_type, input, number) } -> std::same_as<MergeResult>;
                  };

template <class M>
concept EncodableMessage = requires(const M& message, std::uint8_t* end) {
  { message.encoded_len() } -> std::same_as<std::size_t>;
  { message.encode_fields(end) } -> std::same_as<std::uint8_t*>;
};

// --- decoding ---

// Reads `bytes`, a whole packet body, as one message with the budget 100.
// Nothing of a partly read message is returned.
template <Message M>
[[nodiscard]] std::expected<M, DecodeError> decode_message(std::span<const std::uint8_t> bytes) {
  // Every path returns `result`, so it is built in place.
  std::expected<M, DecodeError> result(std::in_place, Fresh<M>{});
  Input input(bytes);
  while (!input.empty()) {
    Key key;
    if (!input.next_key(key)) [[unlikely]] {
      result = std::unexpected(input.key_error());
      return result;
    }
    if (auto merged = result->merge_field(key.number, key.wire_type, input, kRecursionLimit); !merged) [[unlikely]] {
      result = std::unexpected(std::move(merged).error());
      return result;
    }
  }
  return result;
}

// Reads the fields of a nested body, from `body` up to `body_end`, into
// `message`, each with `budget`. On failure returns false and sets `failure`;
// on success the reads have ended at `body_end`. The reader travels by value
// and the result as a bool, both in registers: see Input.
//
// A message with a source file instantiates this there (declared `extern
// template` in its header), where its merge_field inlines into the loop: a
// nested message costs one call rather than one per field.
template <Message M>
[[nodiscard, gnu::noinline, MEDIA_COMMON_GXX12_FLATTEN]] bool merge_body(Input body, const std::uint8_t* body_end,
                                                                         std::uint32_t budget, M& message,
                                                                         MergeResult& failure) {
  auto merged = body.read_body(
      body_end, budget, [&message](std::uint32_t number, WireType wire_type, Input& in, std::uint32_t inner_budget) {
        return message.merge_field(number, wire_type, in, inner_budget);
      });
  if (!merged) [[unlikely]] {
    failure = std::move(merged);
    return false;
  }
  return true;
}

// Reads the nested frame of a message field into `message`: the fields that
// the body carries are applied on top of what it holds. Its fields are read
// with budget - 1.
template <Message M>
[[nodiscard]] MergeResult merge_message(WireType wire_type, Input& input, std::uint32_t budget, M& message) {
  const std::uint8_t* body_end;
  if (auto entered = input.enter_nested(wire_type, budget, body_end); !entered) [[unlikely]] {
    return entered;
  }
  if (!input.at(body_end)) {  // an empty body needs no call
    MergeResult failure;
    if (!merge_body(input, body_end, budget - 1, message, failure)) [[unlikely]] {
      return failure;
    }
    input.skip_to(body_end);
  }
  return {};
}

// An optional message field: a default value is set when absent, then merged into.
template <Message M>
[[nodiscard]] MergeResult merge_optional_message(WireType wire_type, Input& input, std::uint32_t budget,
                                                 std::optional<M>& message) {
  if (!message) {
    message.emplace(Fresh<M>{});
  }
  return merge_message(wire_type, input, budget, *message);
}

// The room that the first element of a repeated field reserves: a few (4,
// or 8 of one-byte elements), so that a short list allocates once rather
// than at 1, 2 and 4 elements, but no more than the rest of the input could
// hold at two bytes (key and length) per element.
template <class M>
[[nodiscard]] std::size_t first_reserve(std::size_t bytes_left) {
  const std::size_t few = sizeof(M) == 1 ? 8 : 4;
  return std::min(few, 1 + bytes_left / 2);
}

// A repeated message field: each occurrence appends one element.
template <Message M>
[[nodiscard]] MergeResult merge_repeated_message(WireType wire_type, Input& input, std::uint32_t budget,
                                                 std::vector<M>& messages) {
  if (messages.capacity() == 0) {
    messages.reserve(first_reserve<M>(input.remaining()));
  }
  auto merged = merge_message(wire_type, input, budget, messages.emplace_back(Fresh<M>{}));
  if (!merged) [[unlikely]] {
    messages.pop_back();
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
                                std::get<Member>(oneof.emplace(std::in_place_type<Member>, Fresh<Member>{})));
    if (!merged) [[unlikely]] {
      oneof.reset();
    }
    return merged;
  }
  if (auto* held = std::get_if<Member>(&*oneof)) {
    return merge_message(wire_type, input, budget, *held);
  }
  Member member = Fresh<Member>{};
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

// Writes `message` as field `number`, also when its body is empty: the body,
// then its length and the key in front of it.
template <EncodableMessage M>
std::uint8_t* write_message_field(std::uint8_t* end, std::uint32_t number, const M& message) {
  std::uint8_t* const start = message.encode_fields(end);
  return write_key(write_varint(start, static_cast<std::size_t>(end - start)), number, WireType::LengthDelimited);
}

template <EncodableMessage M>
std::uint8_t* write_optional_message_field(std::uint8_t* end, std::uint32_t number, const std::optional<M>& message) {
  return message ? write_message_field(end, number, *message) : end;
}

// The last element first, as every field.
template <EncodableMessage M>
std::uint8_t* write_repeated_message_field(std::uint8_t* end, std::uint32_t number, const std::vector<M>& messages) {
  for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
    end = write_message_field(end, number, *message);
  }
  return end;
}

// Calls f(member, number) with the member that `oneof` holds and its field
// number, numbers[index]; returns `none` when it holds none. A chain of index
// tests: cheaper than std::visit's table for two or three members.
template <class... Members, class F, class R>
R visit_oneof(const std::optional<std::variant<Members...>>& oneof,
              const std::array<std::uint32_t, sizeof...(Members)>& numbers, R none, F&& f) {
  if (!oneof) {
    return none;
  }
  R result = none;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((oneof->index() == I ? (result = f(*std::get_if<I>(&*oneof), numbers[I]), true) : false) || ...);
  }(std::index_sequence_for<Members...>{});
  return result;
}

// A oneof held as an optional variant whose alternative i is the message
// field numbers[i]: the set member as its field, also with an empty body;
// nothing when no member is set.
template <EncodableMessage... Members>
[[nodiscard]] std::size_t oneof_field_len(const std::optional<std::variant<Members...>>& oneof,
                                          const std::array<std::uint32_t, sizeof...(Members)>& numbers) {
  return visit_oneof(oneof, numbers, std::size_t{0},
                     [](const auto& member, std::uint32_t number) { return message_field_len(number, member); });
}

template <EncodableMessage... Members>
std::uint8_t* write_oneof_field(std::uint8_t* end, const std::optional<std::variant<Members...>>& oneof,
                                const std::array<std::uint32_t, sizeof...(Members)>& numbers) {
  return visit_oneof(oneof, numbers, end, [end](const auto& member, std::uint32_t number) {
    return write_message_field(end, number, member);
  });
}

// The room test of a top-level encode: the encoded length must fit in what is
// left below the largest signed 64-bit size. A vector never grows that far,
// so a buffer that holds the message in memory always passes.
[[nodiscard]] inline bool has_room(std::size_t buffer_len, std::size_t encoded_len) {
  constexpr auto kMaxLen = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  return buffer_len <= kMaxLen && encoded_len <= kMaxLen - buffer_len;
}

// Appends the encoding of a top-level message: the buffer grows once, by its
// length, and the body is written into that room from its end. Cannot fail.
template <EncodableMessage M>
void encode_message(const M& message, std::vector<std::uint8_t>& out) {
  const std::size_t len = message.encoded_len();
  const std::size_t old_size = out.size();
  if (!has_room(old_size, len)) [[unlikely]] {
    std::abort();  // unreachable for a buffer in memory, see has_room
  }
  out.resize(old_size + len);
  [[maybe_unused]] const std::uint8_t* const start = message.encode_fields(out.data() + out.size());
  assert(start == out.data() + old_size && "encoded_len and encode_fields disagree");
}

// The members of a message without fields: every field of its body is skipped.
struct NoFields {
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, WireType wire_type, Input& input, std::uint32_t budget) {
    return input.skip(number, wire_type, budget);
  }
  [[nodiscard]] std::size_t encoded_len() const { return 0; }
  std::uint8_t* encode_fields(std::uint8_t* end) const { return end; }

  friend bool operator==(const NoFields&, const NoFields&) = default;
};

}  // namespace media::common::wire
