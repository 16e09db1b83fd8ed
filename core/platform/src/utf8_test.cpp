/*
 * Tests the UTF-8 decoder and validator. Every scalar value and its truncations are decoded, and
 * so is every overlong, surrogate and out-of-range encoding. Every lead byte and second byte is
 * compared with a reference decoder built on encode_utf8. is_utf8 is run on a table of shapes and
 * on each edge case placed at every offset in ASCII text.
 */
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform_testing/utf8_cases.hpp"

namespace platform {

// For gtest's messages.
void PrintTo(Utf8Step step, std::ostream* out) {
  *out << "{" << static_cast<std::uint32_t>(step.code_point) << ", " << step.length << "}";
}

namespace {

using testing::encode_utf8;

// What decode_utf8 returns for any malformed input: no code point and a one-byte step.
constexpr Utf8Step kRejected{kNotUtf8, 1};

std::size_t shortest_length(char32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Decodes by the bit patterns alone and accepts what re-encodes to the same
// bytes: a different route from the decoder's bounds on the second byte.
Utf8Step reference_decode(const std::string& bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  // The length comes from the lead's high bits: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
  // gives 4; continuation bytes and F8 to FF give 0.
  const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
  if (length == 0 || bytes.size() < length) return kRejected;
  // The lead keeps 0x3F >> (length - 1) bits, which is 0x1F, 0x0F and 0x07 for 2, 3 and 4 bytes.
  std::uint32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if (next >> 6 != 0x2) return kRejected;
    value = value << 6 | (next & 0x3F);
  }
  const bool scalar = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  // Comparing with the shortest re-encoding catches overlong forms: C0 AF decodes to 0x2F, whose
  // shortest form is a single byte.
  if (!scalar || encode_utf8(value, shortest_length(value)) != bytes.substr(0, length)) return kRejected;
  return {value, length};
}

TEST(DecodeUtf8, EveryScalarValueDecodesAndEveryCutOfItIsRejected) {
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    if (code_point == 0xD800) code_point = 0xE000;
    const std::size_t length = shortest_length(code_point);
    const std::string bytes = encode_utf8(code_point, length);
    // A continuation byte after it must not be taken in.
    ASSERT_EQ(decode_utf8(bytes + "\x80"), (Utf8Step{code_point, length})) << static_cast<std::uint32_t>(code_point);
    for (std::size_t cut = 1; cut < length; ++cut) {
      ASSERT_EQ(decode_utf8(bytes.substr(0, cut)), kRejected)
          << static_cast<std::uint32_t>(code_point) << " cut to " << cut;
    }
  }
}

TEST(DecodeUtf8, EveryOverlongSurrogateAndOutOfRangeFormIsRejected) {
  for (std::size_t length = 2; length <= 4; ++length) {
    // Every value whose shortest form is shorter than length is overlong there, for example 0 to
    // 0x7FF in three bytes.
    for (std::uint32_t value = 0; shortest_length(value) < length; ++value) {
      ASSERT_EQ(decode_utf8(encode_utf8(value, length)), kRejected) << value << " in " << length << " bytes";
    }
  }
  for (std::uint32_t surrogate = 0xD800; surrogate <= 0xDFFF; ++surrogate) {
    ASSERT_EQ(decode_utf8(encode_utf8(surrogate, 3)), kRejected) << surrogate;
  }
  // 0x1FFFFF is the largest value that the 21 bits of a four-byte pattern hold.
  for (std::uint32_t above = 0x110000; above <= 0x1FFFFF; ++above) {
    ASSERT_EQ(decode_utf8(encode_utf8(above, 4)), kRejected) << above;
  }
}

TEST(DecodeUtf8, MatchesTheReferenceForEveryFirstTwoBytes) {
  // The tails are ASCII, the lowest and highest continuation bytes and a lead byte, so the later
  // bytes are both right and wrong after every first two bytes.
  const char tails[] = {'\x41', '\x80', '\xBF', '\xC0'};
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      for (const char third : tails) {
        for (const char fourth : tails) {
          const std::string bytes{static_cast<char>(lead), static_cast<char>(second), third, fourth};
          for (std::size_t length = 1; length <= bytes.size(); ++length) {
            const std::string prefix = bytes.substr(0, length);
            ASSERT_EQ(decode_utf8(prefix), reference_decode(prefix))
                << lead << " " << second << " " << int(third) << " " << int(fourth) << " cut to " << length;
          }
        }
      }
    }
  }
}

TEST(IsUtf8, AcceptsWellFormedAndRejectsEveryMalformedShape) {
  struct Row {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // The literal is split so that \xE2 is not read together with a as one hex escape.
  const Row rows[] = {
      {"empty", "", true},
      {"ascii", "alice", true},
      {"two bytes", "J\xC3\xB6rg", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"highest scalar", "\xF4\x8F\xBF\xBF", true},
      {"stray continuation", "a\x80", false},
      {"truncated at end", "\xE2\x82", false},
      {"truncated by ascii",
       "\xE2"
       "a\xAC",
       false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above range", "\xF4\x90\x80\x80", false},
      {"invalid lead", "\xFF", false},
      {"latin-1 byte", "J\xF6rg", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(is_utf8(row.bytes), row.valid);
  }
}

// Every edge case alone and at every place in ASCII text, across the eight
// bytes that is_utf8 skips at a time.
TEST(IsUtf8, EdgeCasesAnywhereInAsciiText) {
  for (const testing::Utf8Case& edge : testing::utf8_cases()) {
    SCOPED_TRACE(edge.name);
    // Decoding only the start of the case must already tell whether the case is valid.
    EXPECT_EQ(decode_utf8(edge.bytes).code_point == kNotUtf8, !edge.valid);
    // Padding of 0 to 17 bytes before, and 0, 1, 7, 8 or 9 bytes after, puts the case at every
    // offset within the eight-byte words and on either side of a full word.
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::size_t after : {0, 1, 7, 8, 9}) {
        const std::string text = std::string(before, 'a') + edge.bytes + std::string(after, 'z');
        ASSERT_EQ(is_utf8(text), edge.valid) << before << " before, " << after << " after";
      }
    }
  }
}

}  // namespace
}  // namespace platform
