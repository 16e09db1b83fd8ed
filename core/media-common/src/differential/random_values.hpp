#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace media::common::testing {

// Seeded random field values that favour the edges of each kind: defaults,
// -0.0, NaN, infinities, negative and 64-bit-long varints, multi-byte text.
class RandomValues {
 public:
  explicit RandomValues(std::uint64_t seed) : engine_(seed) {}

  // True with probability `p`.
  [[nodiscard]] bool chance(double p);
  // 0 to `max`, inclusive.
  [[nodiscard]] std::size_t count(std::size_t max);
  [[nodiscard]] float real();
  [[nodiscard]] std::int32_t int32();
  [[nodiscard]] std::uint32_t uint32();
  // Valid UTF-8 of up to `max_chars` code points from ASCII to four-byte forms.
  [[nodiscard]] std::string text(std::size_t max_chars = 40);
  [[nodiscard]] std::vector<std::uint8_t> bytes(std::size_t max_len = 64);

 private:
  std::uint32_t bits();

  std::mt19937_64 engine_;
};

}  // namespace media::common::testing
