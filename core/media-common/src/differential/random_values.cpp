/*
 * Draws random field values from one seeded mt19937_64, so the same seed replays the same sequence
 * of values. count and chance are the building blocks. Each kind of value first picks a case with
 * count, then draws within that case, which gives edge values such as -0.0, NaNs with payloads,
 * small negatives and multi-byte code points a fixed share of the draws.
 */
#include "random_values.hpp"

#include <bit>
#include <limits>

namespace media::common::testing {

// Keeps the low 32 bits of the 64-bit engine output.
std::uint32_t RandomValues::bits() { return static_cast<std::uint32_t>(engine_()); }

bool RandomValues::chance(double p) { return std::bernoulli_distribution(p)(engine_); }

std::size_t RandomValues::count(std::size_t max) { return std::uniform_int_distribution<std::size_t>(0, max)(engine_); }

float RandomValues::real() {
  constexpr float kEdges[] = {
      0.0f,
      -0.0f,
      1.0f,
      -1.0f,
      0.5f,
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::denorm_min(),
      1e16f,
      1e-5f,
  };
  // count(3) gives four equal cases: a quarter of the draws are edge values, a quarter are NaNs,
  // and half are raw bit patterns.
  switch (count(3)) {
    case 0:
      return kEdges[count(std::size(kEdges) - 1)];
    case 1:
      // The mask keeps the sign and the low 22 payload bits. ORing in 0x7fc00000 sets every
      // exponent bit and the quiet bit, so every result is a NaN.
      return std::bit_cast<float>(0x7fc0'0000u | (bits() & 0x803f'ffffu));  // NaNs, with payloads
    default:
      return std::bit_cast<float>(bits());
  }
}

std::int32_t RandomValues::int32() {
  switch (count(3)) {
    case 0:
      return 0;
    case 1:
      // Small negatives still take ten-byte varints, because int32 values travel sign-extended to
      // 64 bits.
      return -static_cast<std::int32_t>(count(300));
    case 2:
      return static_cast<std::int32_t>(count(300));
    default:
      return static_cast<std::int32_t>(bits());
  }
}

// Half the draws are values up to 300, which take one- or two-byte varints. The other half can be
// any 32-bit value.
std::uint32_t RandomValues::uint32() { return chance(0.5) ? static_cast<std::uint32_t>(count(300)) : bits(); }

std::string RandomValues::text(std::size_t max_chars) {
  std::string text;
  const std::size_t chars = count(max_chars);
  for (std::size_t i = 0; i < chars; ++i) {
    char32_t cp;
    // Five equal cases: one for each UTF-8 length, plus printable ASCII.
    switch (count(4)) {
      case 0:
        cp = static_cast<char32_t>(count(0x7f));
        break;
      case 1:
        cp = static_cast<char32_t>(0x80 + count(0x7ff - 0x80));
        break;
      case 2:
        cp = static_cast<char32_t>(0x800 + count(0xffff - 0x800));
        // Surrogates have no UTF-8 form, so they are replaced with U+FFFD to keep the text valid.
        if (cp >= 0xd800 && cp <= 0xdfff) {
          cp = 0xfffd;
        }
        break;
      case 3:
        cp = static_cast<char32_t>(0x10000 + count(0x10ffff - 0x10000));
        break;
      default:
        cp = static_cast<char32_t>(0x20 + count(0x7e - 0x20));
    }
    // The lead byte marks the length, and each continuation byte carries 6 bits, high bits first.
    if (cp < 0x80) {
      text += static_cast<char>(cp);
    } else if (cp < 0x800) {
      text += static_cast<char>(0xc0 | (cp >> 6));
      text += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
      text += static_cast<char>(0xe0 | (cp >> 12));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
      text += static_cast<char>(0xf0 | (cp >> 18));
      text += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (cp & 0x3f));
    }
  }
  return text;
}

std::vector<std::uint8_t> RandomValues::bytes(std::size_t max_len) {
  // The length is drawn first. Each byte is then the low 8 bits of a fresh 32-bit draw.
  std::vector<std::uint8_t> bytes(count(max_len));
  for (auto& byte : bytes) {
    byte = static_cast<std::uint8_t>(bits());
  }
  return bytes;
}

}  // namespace media::common::testing
