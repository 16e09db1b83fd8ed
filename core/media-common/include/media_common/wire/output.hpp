#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "media_common/wire/varint.hpp"
#include "media_common/wire/wire_type.hpp"

namespace media::common::wire {

// Writers that fill a buffer from its end towards its start: each writes its
// bytes just before `end` and returns where they start. An encode sizes its
// buffer once from encoded_len and writes the last field first, so that a
// nested message's body is written before its length, which is then known.
// The buffer must have the room: nothing is checked.

// The base-128 varint of `value` (up to ten bytes).
inline std::uint8_t* write_varint(std::uint8_t* end, std::uint64_t value) {
  if (value < 0x80) [[likely]] {
    *--end = static_cast<std::uint8_t>(value);
    return end;
  }
  if (value < 0x4000) {  // lengths and values up to 16383
    end[-2] = static_cast<std::uint8_t>(value | 0x80);
    end[-1] = static_cast<std::uint8_t>(value >> 7);
    return end - 2;
  }
  std::uint8_t* const start = end - varint_len(value);
  std::uint8_t* at = start;
  while (value >= 0x80) {
    *at++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *at = static_cast<std::uint8_t>(value);
  return start;
}

// The ten bytes of a negative int32 sign-extended to 64 bits, without the
// loop of write_varint: bytes 0 to 3 carry its low 28 bits, byte 4 the next
// four and three bits of the extension, bytes 5 to 8 are 0xff, byte 9 is 1.
inline std::uint8_t* write_negative_int32(std::uint8_t* end, std::int32_t value) {
  const auto bits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
  std::uint64_t low = (bits & 0x7f) | (bits << 1 & 0x7f00) | (bits << 2 & 0x7f'0000) | (bits << 3 & 0x7f00'0000) |
                      (bits << 4 & 0x0f'0000'0000) | 0xffff'fff0'8080'8080u;
  if constexpr (std::endian::native == std::endian::big) {
    low = std::byteswap(low);
  }
  std::memcpy(end - 10, &low, 8);
  end[-2] = 0xff;
  end[-1] = 0x01;
  return end - 10;
}

// The key of field `number` with `wire_type`: number * 8 + wire type.
inline std::uint8_t* write_key(std::uint8_t* end, std::uint32_t number, WireType wire_type) {
  return write_varint(end, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire_type));
}

// The four little-endian bytes of `value`.
inline std::uint8_t* write_fixed32(std::uint8_t* end, std::uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) {
    value = std::byteswap(value);
  }
  std::memcpy(end - 4, &value, 4);
  return end - 4;
}

// Copies `n` bytes (at least `N`, at most twice as many) as two blocks of
// `N`, the second ending at the last byte.
template <std::size_t N>
inline void copy_overlapping(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  std::uint8_t head[N];
  std::uint8_t tail[N];
  std::memcpy(head, from, N);
  std::memcpy(tail, from + n - N, N);
  std::memcpy(to, head, N);
  std::memcpy(to + n - N, tail, N);
}

// Copies `bytes` to `to`. Texts are mostly short: up to 64 bytes take a few
// overlapping block copies rather than a call to memcpy.
inline void copy_bytes(std::uint8_t* to, std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  const std::uint8_t* const from = bytes.data();
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n > 32) {
    copy_overlapping<32>(to, from, n);
  } else if (n >= 16) {
    copy_overlapping<16>(to, from, n);
  } else if (n >= 8) {
    copy_overlapping<8>(to, from, n);
  } else if (n >= 4) {
    copy_overlapping<4>(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      to[i] = from[i];
    }
  }
}

// The byte count of `bytes` as a varint, then the bytes.
inline std::uint8_t* write_length_delimited(std::uint8_t* end, std::span<const std::uint8_t> bytes) {
  end -= bytes.size();
  copy_bytes(end, bytes);
  return write_varint(end, bytes.size());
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
