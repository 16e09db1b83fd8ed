#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace media::common::wire {

// A varint never takes more than ten bytes.
inline constexpr std::size_t kMaxVarintLen = 10;

// The number of bytes of the varint of `value`: 1 below 128, one more for
// every further 7 bits.
[[nodiscard]] constexpr std::size_t varint_len(std::uint64_t value) {
  // Most lengths and values: no bit counting.
  if (value < 0x80) {
    return 1;
  }
  if (value < 0x4000) {
    return 2;
  }
  // One byte per started group of 7 significant bits: ceil(bits / 7), with a
  // multiply and a shift in place of the division.
  return (static_cast<std::size_t>(std::bit_width(value | 1)) * 9 + 64) / 64;
}

// int32 and enum values travel sign-extended to 64 bits.
[[nodiscard]] constexpr std::uint64_t sign_extend(std::int32_t value) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

}  // namespace media::common::wire
