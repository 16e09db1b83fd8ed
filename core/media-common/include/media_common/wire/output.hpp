#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "media_common/wire/varint.hpp"
#include "media_common/wire/wire_type.hpp"

namespace media::common::wire {

// Writers that append to a growable byte buffer; none can fail.

// The writers build a field's bytes in a local array and append them at once:
// a byte stored through the vector itself could alias its own pointers and
// force a reload per byte.

// Writes the varint of `value` at `at`; returns the end.
inline std::uint8_t* write_varint(std::uint8_t* at, std::uint64_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<std::uint8_t>(value);
  return at;
}

// Appends the base-128 varint of `value` (up to ten bytes).
inline void put_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  if (value < 0x80) [[likely]] {
    out.push_back(static_cast<std::uint8_t>(value));
    return;
  }
  std::uint8_t bytes[kMaxVarintLen];
  std::uint8_t* const end = write_varint(bytes, value);
  out.insert(out.end(), &bytes[0], end);
}

// Writes the key of field `number` with `wire_type` at `at`; returns the end.
inline std::uint8_t* write_key(std::uint8_t* at, std::uint32_t number, WireType wire_type) {
  return write_varint(at, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire_type));
}

// Appends the key of field `number` with `wire_type`: number * 8 + wire type.
inline void put_key(std::vector<std::uint8_t>& out, std::uint32_t number, WireType wire_type) {
  put_varint(out, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire_type));
}

// Writes the four little-endian bytes of `value` at `at`; returns the end.
inline std::uint8_t* write_fixed32(std::uint8_t* at, std::uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) {
    value = std::byteswap(value);
  }
  std::memcpy(at, &value, 4);
  return at + 4;
}

// Appends the four little-endian bytes of `value`.
inline void put_fixed32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  write_fixed32(bytes, value);
  out.insert(out.end(), &bytes[0], &bytes[4]);
}

// Appends the byte count of `bytes` as a varint, then the bytes.
inline void put_length_delimited(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  put_varint(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The bytes that the key of field `number` takes.
[[nodiscard]] constexpr std::size_t key_len(std::uint32_t number) {
  return varint_len(static_cast<std::uint64_t>(number) << 3);
}

// The bytes of a length-delimited field whose payload is `len` bytes long.
[[nodiscard]] constexpr std::size_t length_delimited_field_len(std::uint32_t number, std::size_t len) {
  return key_len(number) + varint_len(len) + len;
}

}  // namespace media::common::wire
