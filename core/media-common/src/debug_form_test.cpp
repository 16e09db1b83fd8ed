/*
 * Tests the debug form by printing values through to_string or MessageForm and comparing the
 * result with the expected text. The float rows cover the switch between decimal and exponent form
 * at 1e-4 and 1e16, signed zero, NaNs of either sign, and the infinities. The text rows cover
 * quote, backslash and control escapes, several Unicode categories, and an invalid byte. The last
 * test covers bytes, lists, optionals, booleans, enum values and messages.
 */
#include "media_common/debug_form.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace media::common::debug {
namespace {

TEST(DebugForm, FloatsPrintShortestWithTheExponentRules) {
  struct Row {
    float value;
    const char* text;
  };
  // The pairs 9.999999e15f and 1e16f, and 9.9999e-5f and 1e-4f, sit on either side of the two
  // switches to exponent form. max and denorm_min test the longest and the shortest digit strings.
  const Row rows[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f, "1.0"},
      {0.5f, "0.5"},
      {30.0f, "30.0"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {123.456f, "123.456"},
      {-2.75f, "-2.75"},
      {16777216.0f, "16777216.0"},
      {1e15f, "1000000000000000.0"},
      {9.999999e15f, "9999999000000000.0"},
      {1e16f, "1e16"},
      {1.5e16f, "1.5e16"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {1e-4f, "0.0001"},
      {1.25e-4f, "0.000125"},
      {9.9999e-5f, "9.9999e-5"},
      {1e-5f, "1e-5"},
      {-1.5e-7f, "-1.5e-7"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::bit_cast<float>(0x7fc0'0000u), "NaN"},
      {std::bit_cast<float>(0xffc0'0000u), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Row& row : rows) {
    // Tags a failure with the row's expected text, so the failing row can be found.
    SCOPED_TRACE(row.text);
    EXPECT_EQ(to_string(float32(row.value)), row.text);
  }
}

TEST(DebugForm, TextsEscapeQuotesControlsNonPrintablesAndCombiningMarks) {
  struct Row {
    const char* name;
    std::string text;
    const char* printed;
  };
  const Row rows[] = {
      {"empty", "", R"("")"},
      {"plain", "abc-123 x", R"("abc-123 x")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"named controls", std::string("\n\r\t\0", 4), R"("\n\r\t\0")"},
      {"other controls", "\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"single quote unchanged", "it's", R"("it's")"},
      {"latin letter", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"combining acute (Mn)", "e\xcc\x81", R"("e\u{301}")"},
      {"spacing mark (Mc)", "\xe0\xa4\x83", R"("\u{903}")"},
      {"enclosing mark (Me)", "\xe2\x83\x9d", R"("\u{20dd}")"},
      {"zero width space (Cf)", "\xe2\x80\x8b", R"("\u{200b}")"},
      {"no-break space (Zs)", "\xc2\xa0", R"("\u{a0}")"},
      {"line separator (Zl)", "\xe2\x80\xa8", R"("\u{2028}")"},
      {"unassigned (Cn)", "\xcd\xb8", R"("\u{378}")"},
      {"private use (Co)", "\xee\x80\x80", R"("\u{e000}")"},
      {"C1 control", "\xc2\x85", R"("\u{85}")"},
      {"emoji", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"CJK", "\xe4\xb8\xad", "\"\xe4\xb8\xad\""},
      {"invalid byte", "a\xff", "\"a\xef\xbf\xbd\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(to_string(text(row.text)), row.printed);
  }
}

TEST(DebugForm, ListsBytesOptionalsAndMessages) {
  EXPECT_EQ(to_string(bytes(std::vector<std::uint8_t>{})), "[]");
  EXPECT_EQ(to_string(bytes(std::vector<std::uint8_t>{1, 2, 255})), "[1, 2, 255]");
  EXPECT_EQ(to_string(list(std::vector<int>{})), "[]");
  EXPECT_EQ(to_string(list(std::vector<int>{-1, 2})), "[-1, 2]");
  EXPECT_EQ(to_string(optional(std::optional<int>{})), "None");
  EXPECT_EQ(to_string(optional(std::optional<int>{3})), "Some(3)");
  EXPECT_EQ(to_string(boolean(true)) + to_string(boolean(false)), "truefalse");
  EXPECT_EQ(to_string(EnumValue{"Video", 3}), "Video");
  // An EnumValue with no name prints its number instead, here -1.
  EXPECT_EQ(to_string(EnumValue{nullptr, -1}), "-1");

  std::ostringstream empty;
  // A message with no fields prints its name alone, with no braces.
  MessageForm(empty, "Effect").finish();
  EXPECT_EQ(empty.str(), "Effect");

  std::ostringstream fields;
  // Fields print as name: value, separated by commas inside braces, each value in its own form:
  // the text quoted, the int bare.
  MessageForm(fields, "Error").field("message", text("abc")).field("code", 7).finish();
  EXPECT_EQ(fields.str(), R"(Error { message: "abc", code: 7 })");

  std::ostringstream member;
  // write_member prints a member with its value in parentheses after it.
  write_member(member, "Progress", "Progress");
  EXPECT_EQ(member.str(), "Progress(Progress)");
}

}  // namespace
}  // namespace media::common::debug
