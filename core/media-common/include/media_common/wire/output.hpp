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

// Grows `out` by `count` bytes and returns where they start. The writers fill
// that room through a local pointer: a byte stored through the vector itself
// could alias its own pointers and force a reload per byte.
[[nodiscard]] inline std::uint8_t* grow(std::vector<std::uint8_t>& out, std::size_t count) {
  const std::size_t size = out.size();
  out.resize(size + count);
  return out.data() + size;
}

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
  write_varint(grow(out, varint_len(value)), value);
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
inline void put_fixed32(std::vector<std::uint8_t>& out, std::uint32_t value) { write_fixed32(grow(out, 4), value); }

// Appends the key of field `number` and the four little-endian bytes of `value`.
inline void put_fixed32_field(std::vector<std::uint8_t>& out, std::uint32_t number, std::uint32_t value) {
  const std::uint64_t key = (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(WireType::ThirtyTwoBit);
  write_fixed32(write_varint(grow(out, varint_len(key) + 4), key), value);
}

// Appends the byte count of `bytes` as a varint, then the bytes.
inline void put_length_delimited(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  std::uint8_t* at = write_varint(grow(out, varint_len(bytes.size()) + bytes.size()), bytes.size());
  if (!bytes.empty()) {
    std::memcpy(at, bytes.data(), bytes.size());
  }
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
