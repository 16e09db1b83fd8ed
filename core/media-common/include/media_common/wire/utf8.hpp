#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/utf8.hpp"

namespace media::common::wire {

// Whether `bytes` are all below 0x80: their words ORed together, 16 bytes a
// step (the last step, and the words of a short text, may overlap).
[[nodiscard]] inline bool is_ascii(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const p = bytes.data();
  const std::size_t n = bytes.size();
  const auto word = [p](std::size_t at) {
    std::uint64_t value;
    std::memcpy(&value, p + at, 8);
    return value;
  };
  const auto half_word = [p](std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, p + at, 4);
    return value;
  };
  std::uint64_t all = 0;
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
      all |= word(i) | word(i + 8);
    }
    all |= word(n - 16) | word(n - 8);
  } else if (n >= 8) {
    all = word(0) | word(n - 8);
  } else if (n >= 4) {
    all = half_word(0) | half_word(n - 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      all |= p[i];
    }
  }
  return (all & 0x8080'8080'8080'8080u) == 0;
}

// Whether `bytes` are well-formed UTF-8: platform::is_utf8 behind an inline
// ASCII test, since texts are mostly ASCII and their check sits on the
// decoder's hot path.
[[nodiscard]] inline bool is_utf8(std::span<const std::uint8_t> bytes) {
  return is_ascii(bytes) ||
         platform::is_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace media::common::wire
