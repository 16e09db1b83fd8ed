/*
 * Checks the conversions against tables of cases. Well-formed text round-trips through all three
 * functions. An unpaired surrogate makes the strict conversion fail while the lossy one
 * substitutes U+FFFD. Malformed UTF-8 turns into replacement characters.
 */
#include "platform/utf16.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(Utf16, WellFormedTextConvertsBothWays) {
  struct Row {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  };
  // The s literals keep the embedded NUL inside the string's length; the last row holds the
  // highest BMP code point and the highest code point.
  const Row rows[] = {
      {"empty", u"", ""},
      {"ascii with a NUL", u"tessal_\0x.sock"s, "tessal_\0x.sock"s},
      {"two and three bytes", u"J\u00fcrgen \u20ac", "J\xc3\xbcrgen \xe2\x82\xac"},
      {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"highest code points", u"\uFFFF\U0010FFFF", "\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf8_from_utf16(row.utf16), row.utf8);
    EXPECT_EQ(utf8_from_utf16_lossy(row.utf16), row.utf8);
    EXPECT_EQ(utf16_from_utf8(row.utf8), row.utf16);
  }
}

TEST(Utf16, AnUnpairedSurrogateIsNoText) {
  struct Row {
    const char* name;
    std::u16string utf16;
    std::string lossy;
  };
  // In the two-highs row only the first high is unpaired, because the second pairs with the low
  // after it.
  const Row rows[] = {
      {"high at the end", u"GLSL\xD800"s, "GLSL\xef\xbf\xbd"},
      {"low alone", u"a\xDC00z"s, "a\xef\xbf\xbdz"},
      {"high before a letter", u"\xD83Dz"s, "\xef\xbf\xbdz"},
      {"two highs", u"\xD83D\xD83D\xDE00"s, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf8_from_utf16(row.utf16), std::nullopt);
    EXPECT_EQ(utf8_from_utf16_lossy(row.utf16), row.lossy);
  }
}

TEST(Utf16, BytesOutsideUtf8BecomeReplacementCharacters) {
  struct Row {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // Each rejected byte becomes its own U+FFFD: a cut three-byte sequence gives two, and the four
  // bytes above U+10FFFF give four, since F4 90 already fails on its second byte.
  const Row rows[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"cut sequence", "a\xe2\x82", u"a\uFFFD\uFFFD"},
      {"overlong", "\xc0\xaf", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf16_from_utf8(row.utf8), row.utf16);
  }
}

}  // namespace
}  // namespace platform
