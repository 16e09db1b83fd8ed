#include "media_common/wire/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.hpp"
#include "platform_testing/utf8_cases.hpp"

namespace media::common::wire {
namespace {

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The codec's check is an inline ASCII test in front of the platform's
// decoder: every edge case of UTF-8, at every place across the 4, 8 and 16
// byte words of the ASCII test, must get the platform's answer.
TEST(Utf8, AgreesWithThePlatformDecoderOnEveryEdgeCase) {
  for (const platform::testing::Utf8Case& edge : platform::testing::utf8_cases()) {
    SCOPED_TRACE(edge.name);
    for (std::size_t before = 0; before <= 33; ++before) {
      for (const std::size_t after : {0, 1, 3, 4, 7, 8, 15, 16}) {
        const std::string text = std::string(before, 'a') + edge.bytes + std::string(after, 'z');
        ASSERT_EQ(is_utf8(as_bytes(text)), edge.valid) << before << " before, " << after << " after";
        ASSERT_EQ(platform::is_utf8(text), edge.valid) << before << " before, " << after << " after";
      }
    }
  }
}

// Random texts put together from ASCII runs, edge cases and random bytes.
TEST(Utf8, AgreesWithThePlatformDecoderOnRandomTexts) {
  const std::vector<platform::testing::Utf8Case> edges = platform::testing::utf8_cases();
  std::mt19937 random(12);
  for (int round = 0; round < 100'000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 6);
    for (int piece = 0; piece < pieces; ++piece) {
      switch (random() % 3) {
        case 0:
          text.append(random() % 20, static_cast<char>('a' + random() % 26));
          break;
        case 1:
          text += edges[random() % edges.size()].bytes;
          break;
        default:
          text += static_cast<char>(random() % 256);
      }
    }
    ASSERT_EQ(is_utf8(as_bytes(text)), platform::is_utf8(text)) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace media::common::wire
