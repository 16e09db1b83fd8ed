#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <span>

#include "media_common/decode_error.hpp"
#include "media_common/wire/wire_type.hpp"

namespace media::common::wire {

// The budget that the fields of a packet body are read with; every nested
// message and every skipped group spends one.
inline constexpr std::uint32_t kRecursionLimit = 100;

// A decoded field key.
struct Key {
  std::uint32_t number;
  WireType wire_type;
};

// A reader over the whole input of one decode. Every read checks the bytes
// left in the whole input first and never reads past its end; nested bodies
// are measured against that end too (see read_body).
//
// Each read is a pair: next_<x>(value) sets the value and returns true, or
// returns false and consumes nothing, and <x>_error() then tells why. The
// value stays in a register, where a result that carries a DecodeError (or
// an optional, with g++ 12) goes through memory on every read: a g++ 12
// workaround, see compiler.hpp.
//
// No function that the compiler cannot see into is handed a reader's
// address: the slow paths take and return positions by value, and skip and
// nested bodies work on a copy. A reader held in a local then lives in
// registers, where one whose address escaped is stored and reloaded around
// every call.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  [[nodiscard]] bool empty() const { return pos_ == end_; }
  [[nodiscard]] std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  // A base-128 varint of up to ten bytes; fails ("invalid varint") when it
  // runs past the end or its tenth byte is above 1.
  [[nodiscard]] bool next_varint(std::uint64_t& value) {
    if (pos_ != end_ && *pos_ < 0x80) [[likely]] {
      value = *pos_++;
      return true;
    }
    // Two bytes (the first above 0x7f): lengths and values up to 16383.
    if (end_ - pos_ >= 2 && pos_[1] < 0x80) {
      value = static_cast<std::uint64_t>(pos_[0] & 0x7f) | static_cast<std::uint64_t>(pos_[1]) << 7;
      pos_ += 2;
      return true;
    }
    const Parsed varint = parse_varint(pos_, end_);
    if (varint.next == nullptr) [[unlikely]] {
      return false;
    }
    value = varint.value;
    pos_ = varint.next;
    return true;
  }

  // A field key, with the key errors: "invalid varint", "invalid key value: K"
  // (above 2^32 - 1), "invalid wire type value: W" (6, 7), "invalid tag value: 0".
  [[nodiscard]] bool next_key(Key& key) { return pos_ != end_ && next_key_here(key); }

  [[nodiscard]] DecodeError key_error() const { return key_error_at(pos_, end_); }

  // Four little-endian bytes; fails ("buffer underflow") when fewer are left.
  [[nodiscard]] bool next_fixed32(std::uint32_t& value) {
    if (remaining() < 4) [[unlikely]] {
      return false;
    }
    std::memcpy(&value, pos_, 4);
    pos_ += 4;
    if constexpr (std::endian::native == std::endian::big) {
      value = std::byteswap(value);
    }
    return true;
  }

  // A byte count as a varint, then that many bytes, with the errors of
  // length_delimited_error ("buffer underflow" when the count exceeds the
  // bytes left). The span points into the input.
  [[nodiscard]] bool next_length_delimited(std::span<const std::uint8_t>& bytes) {
    const std::uint8_t* const start = pos_;
    std::uint64_t len;
    if (!next_varint(len) || len > remaining()) [[unlikely]] {
      pos_ = start;
      return false;
    }
    bytes = {pos_, static_cast<std::size_t>(len)};
    pos_ += len;
    return true;
  }

  [[nodiscard]] DecodeError length_delimited_error() const { return length_delimited_error_at(pos_, end_); }

  // Skips a field that the message does not declare, by its wire type; a
  // group up to its end-group key, its fields skipped with budget - 1.
  // Fails with "recursion limit reached" when budget is 0.
  [[nodiscard]] MergeResult skip(std::uint32_t number, WireType wire_type, std::uint32_t budget) {
    Input copy = *this;  // see the class comment
    auto skipped = copy.skip_here(number, wire_type, budget);
    pos_ = copy.pos_;
    return skipped;
  }

  // Reads the frame of a nested message field: "invalid wire type: W
  // (expected LengthDelimited)" for another wire type, "recursion limit
  // reached" when budget is 0, then the body length with the errors of
  // next_length_delimited. Sets `body_end`; the body is read next, with
  // read_body.
  [[nodiscard]] MergeResult enter_nested(WireType wire_type, std::uint32_t budget, const std::uint8_t*& body_end) {
    if (wire_type != WireType::LengthDelimited) [[unlikely]] {
      return std::unexpected(DecodeError::invalid_wire_type(wire_type, WireType::LengthDelimited));
    }
    if (budget == 0) [[unlikely]] {
      return std::unexpected(DecodeError::recursion_limit_reached());
    }
    std::uint64_t len;
    if (!next_varint(len)) [[unlikely]] {
      return std::unexpected(DecodeError::invalid_varint());
    }
    if (len > remaining()) [[unlikely]] {
      return std::unexpected(DecodeError::buffer_underflow());
    }
    body_end = pos_ + len;
    return {};
  }

  // Whether the reads have come to `at`.
  [[nodiscard]] bool at(const std::uint8_t* at) const { return pos_ == at; }

  // Moves on to `at`, the end of a nested body that a copy of this reader
  // has read.
  void skip_to(const std::uint8_t* at) { pos_ = at; }

  // Hands each key of a nested body up to `body_end` to merge(number,
  // wire_type, input, budget). Values inside the body are measured against
  // the whole input; a body whose last field ends beyond its end fails with
  // "delimited length exceeded".
  template <class Merge>
  [[nodiscard]] MergeResult read_body(const std::uint8_t* body_end, std::uint32_t budget, Merge&& merge) {
    while (pos_ < body_end) {
      Key key;
      if (!next_key_here(key)) [[unlikely]] {  // a byte is left: pos_ < body_end <= end_
        return std::unexpected(key_error());
      }
      if (auto merged = merge(key.number, key.wire_type, *this, budget); !merged) [[unlikely]] {
        return merged;
      }
    }
    if (pos_ != body_end) [[unlikely]] {
      return std::unexpected(DecodeError::delimited_length_exceeded());
    }
    return {};
  }

 private:
  // Whether a byte is a whole key by itself: below 0x80, with a number
  // above 0 and a wire type below 6. One look-up rather than three tests.
  static constexpr auto kOneByteKeys = [] {
    std::array<bool, 256> keys{};
    for (std::size_t byte = 0x08; byte < 0x80; ++byte) {
      keys[byte] = (byte & 0x07) < 6;
    }
    return keys;
  }();

  // next_key where a byte is known to be left.
  [[nodiscard]] bool next_key_here(Key& key) {
    const std::uint8_t byte = *pos_;
    if (kOneByteKeys[byte]) [[likely]] {
      ++pos_;
      key = Key{static_cast<std::uint32_t>(byte >> 3), static_cast<WireType>(byte & 0x07)};
      return true;
    }
    const Parsed varint = parse_key(pos_, end_);
    if (varint.next == nullptr) [[unlikely]] {
      return false;
    }
    key = Key{static_cast<std::uint32_t>(varint.value >> 3), static_cast<WireType>(varint.value & 0x07)};
    pos_ = varint.next;
    return true;
  }

  // A varint at some position: its value and the position after it, or a
  // null one when it is not valid (as a key, for parse_key).
  struct Parsed {
    std::uint64_t value;
    const std::uint8_t* next;
  };
  // The multi-byte and invalid cases, by value: see the class comment.
  [[nodiscard]] static Parsed parse_varint(const std::uint8_t* pos, const std::uint8_t* end);
  [[nodiscard]] static Parsed parse_key(const std::uint8_t* pos, const std::uint8_t* end);
  [[nodiscard, gnu::cold]] static DecodeError key_error_at(const std::uint8_t* pos, const std::uint8_t* end);
  [[nodiscard, gnu::cold]] static DecodeError length_delimited_error_at(const std::uint8_t* pos,
                                                                        const std::uint8_t* end);
  [[nodiscard]] MergeResult skip_here(std::uint32_t number, WireType wire_type, std::uint32_t budget);
  [[nodiscard]] MergeResult advance(std::uint64_t count);

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
};

}  // namespace media::common::wire
