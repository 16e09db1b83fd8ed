#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace media::common::wire {

// The full check, for texts that are not pure ASCII.
[[nodiscard]] bool is_utf8_slow(std::span<const std::uint8_t> bytes);

// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequence.
[[nodiscard]] inline bool is_utf8(std::span<const std::uint8_t> bytes) {
  // Texts are mostly ASCII: OR the bytes eight at a time (the last word may
  // overlap the one before) and test the high bits once.
  const std::size_t size = bytes.size();
  if (size >= 8) {
    std::uint64_t all = 0;
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      std::memcpy(&word, bytes.data() + i, 8);
      all |= word;
    }
    std::memcpy(&word, bytes.data() + size - 8, 8);
    all |= word;
    if ((all & 0x8080'8080'8080'8080u) == 0) {
      return true;
    }
  } else {
    std::uint8_t all = 0;
    for (std::uint8_t byte : bytes) {
      all |= byte;
    }
    if (all < 0x80) {
      return true;
    }
  }
  return is_utf8_slow(bytes);
}

}  // namespace media::common::wire
