#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media_common/wire/varint.hpp"
#include "media_common/wire/wire_type.hpp"

namespace media::common::wire {

// Writers that append to a growable byte buffer; none can fail.

// Appends the base-128 varint of `value` (up to ten bytes).
inline void put_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Appends the key of field `number` with `wire_type`: number * 8 + wire type.
inline void put_key(std::vector<std::uint8_t>& out, std::uint32_t number, WireType wire_type) {
  put_varint(out, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire_type));
}

// Appends the four little-endian bytes of `value`.
inline void put_fixed32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) {
    value = std::byteswap(value);
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + 4);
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
