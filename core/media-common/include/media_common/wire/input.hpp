#pragma once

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
// are measured against that end too (see read_nested).
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  [[nodiscard]] bool empty() const { return pos_ == end_; }
  [[nodiscard]] std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  // A base-128 varint of up to ten bytes: "invalid varint" when it runs past
  // the end or its tenth byte is above 1.
  [[nodiscard]] std::expected<std::uint64_t, DecodeError> read_varint() {
    if (pos_ != end_ && *pos_ < 0x80) [[likely]] {
      return *pos_++;
    }
    return read_varint_slow();
  }

  // A field key, with the key errors: "invalid varint", "invalid key value: K"
  // (above 2^32 - 1), "invalid wire type value: W" (6, 7), "invalid tag value: 0".
  [[nodiscard]] std::expected<Key, DecodeError> read_key() {
    if (pos_ != end_) [[likely]] {
      const std::uint8_t byte = *pos_;
      // One-byte keys with a valid wire type and a non-zero number.
      if (byte < 0x80 && byte >= 0x08 && (byte & 0x07) < 6) [[likely]] {
        ++pos_;
        return Key{static_cast<std::uint32_t>(byte >> 3), static_cast<WireType>(byte & 0x07)};
      }
    }
    return read_key_slow();
  }

  // Four little-endian bytes: "buffer underflow" when fewer are left.
  [[nodiscard]] std::expected<std::uint32_t, DecodeError> read_fixed32() {
    if (remaining() < 4) [[unlikely]] {
      return std::unexpected(DecodeError::buffer_underflow());
    }
    std::uint32_t value;
    std::memcpy(&value, pos_, 4);
    pos_ += 4;
    if constexpr (std::endian::native == std::endian::big) {
      value = std::byteswap(value);
    }
    return value;
  }

  // A byte count as a varint, then that many bytes: "buffer underflow" when
  // the count exceeds the bytes left. The span points into the input.
  [[nodiscard]] std::expected<std::span<const std::uint8_t>, DecodeError> read_length_delimited() {
    auto len = read_varint();
    if (!len) [[unlikely]] {
      return std::unexpected(std::move(len).error());
    }
    if (*len > remaining()) [[unlikely]] {
      return std::unexpected(DecodeError::buffer_underflow());
    }
    std::span<const std::uint8_t> bytes(pos_, static_cast<std::size_t>(*len));
    pos_ += *len;
    return bytes;
  }

  // Skips a field that the message does not declare, by its wire type; a
  // group up to its end-group key, its fields skipped with budget - 1.
  // Fails with "recursion limit reached" when budget is 0.
  [[nodiscard]] MergeResult skip(std::uint32_t number, WireType wire_type, std::uint32_t budget);

  // Reads the frame of a nested message field (wire type, budget, length) and
  // hands each key of the body to merge(number, wire_type, input, budget - 1).
  // Values inside the body are measured against the whole input; a body whose
  // last field ends beyond its end fails with "delimited length exceeded".
  template <class Merge>
  [[nodiscard]] MergeResult read_nested(WireType wire_type, std::uint32_t budget, Merge&& merge) {
    if (wire_type != WireType::LengthDelimited) [[unlikely]] {
      return std::unexpected(DecodeError::invalid_wire_type(wire_type, WireType::LengthDelimited));
    }
    if (budget == 0) [[unlikely]] {
      return std::unexpected(DecodeError::recursion_limit_reached());
    }
    auto len = read_varint();
    if (!len) [[unlikely]] {
      return std::unexpected(std::move(len).error());
    }
    if (*len > remaining()) [[unlikely]] {
      return std::unexpected(DecodeError::buffer_underflow());
    }
    const std::uint8_t* const body_end = pos_ + *len;
    while (pos_ < body_end) {
      auto key = read_key();
      if (!key) [[unlikely]] {
        return std::unexpected(std::move(key).error());
      }
      if (auto merged = merge(key->number, key->wire_type, *this, budget - 1); !merged) [[unlikely]] {
        return merged;
      }
    }
    if (pos_ != body_end) [[unlikely]] {
      return std::unexpected(DecodeError::delimited_length_exceeded());
    }
    return {};
  }

 private:
  [[nodiscard]] std::expected<std::uint64_t, DecodeError> read_varint_slow();
  [[nodiscard]] std::expected<Key, DecodeError> read_key_slow();
  [[nodiscard]] MergeResult advance(std::uint64_t count);

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
};

}  // namespace media::common::wire
