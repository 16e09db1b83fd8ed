/*
 * Tests the typed field helpers in both directions. The merge_* helpers are fed hand-written bytes
 * and checked for how they narrow varints, keep float bits, replace text and bytes, check UTF-8
 * and reject a wire type other than the declared one. The write_*_field and *_field_len pairs are
 * checked against expected bytes, with default values left out and each length matching exactly
 * the bytes written.
 */
#include "media_common/wire/fields.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "test_bytes.hpp"
#include "wire/test_wire.hpp"

namespace media::common::wire {
namespace {

using testing::from_hex;
using testing::put_fixed32;
using testing::put_varint;
using testing::to_hex;

enum class Kind : std::int32_t { Zero = 0, One = 1 };

TEST(VarintFields, KeepTheLow32BitsAndAnyNonZeroBoolIsTrue) {
  struct Row {
    const char* name;
    const char* hex;
    std::int32_t as_int32;
    std::uint32_t as_uint32;
    bool as_bool;
  };
  // A ten-byte varint of 2^64 - 1 reads as int32 -1 and uint32 0xffffffff; 2^32 + 3 keeps only its
  // low 32 bits, 3; 2^32 narrows to 0 for the integers yet still reads as true, so the bool looks
  // at more than the low 32 bits.
  const Row rows[] = {
      {"zero", "00", 0, 0, false},
      {"one", "01", 1, 1, true},
      {"two", "02", 2, 2, true},
      {"ten-byte -1", "ff ff ff ff ff ff ff ff ff 01", -1, 0xffff'ffff, true},
      {"2^32 + 3", "83 80 80 80 10", 3, 3, true},
      {"2^32", "80 80 80 80 10", 0, 0, true},
      {"2^31 as uint32", "80 80 80 80 08", std::numeric_limits<std::int32_t>::min(), 0x8000'0000u, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto bytes = from_hex(row.hex);
    // Each target starts away from the row's value, so a merge that left it untouched would fail
    // the checks.
    std::int32_t as_int32 = 7;
    std::uint32_t as_uint32 = 7;
    bool as_bool = true;
    Kind as_enum = Kind::One;
    // One input per helper, since each merge consumes the varint.
    Input a(bytes), b(bytes), c(bytes), d(bytes);
    ASSERT_TRUE(merge_int32(WireType::Varint, a, as_int32));
    ASSERT_TRUE(merge_uint32(WireType::Varint, b, as_uint32));
    ASSERT_TRUE(merge_bool(WireType::Varint, c, as_bool));
    ASSERT_TRUE(merge_enum(WireType::Varint, d, as_enum));
    EXPECT_EQ(as_int32, row.as_int32);
    EXPECT_EQ(as_uint32, row.as_uint32);
    EXPECT_EQ(as_bool, row.as_bool);
    EXPECT_EQ(static_cast<std::int32_t>(as_enum), row.as_int32);
  }
}

TEST(Fields, DeclaredFieldWithAnotherWireTypeFails) {
  // Each call below is given a wire type other than the one its field is declared with; the final
  // remaining() of 4 shows none of them read a byte.
  const auto bytes = from_hex("01 02 03 04");
  std::int32_t number = 0;
  float real = 0;
  std::string text;
  std::vector<std::uint8_t> raw;
  Input input(bytes);
  EXPECT_EQ(merge_int32(WireType::ThirtyTwoBit, input, number).error().description(),
            "invalid wire type: ThirtyTwoBit (expected Varint)");
  EXPECT_EQ(merge_float(WireType::Varint, input, real).error().description(),
            "invalid wire type: Varint (expected ThirtyTwoBit)");
  EXPECT_EQ(merge_text(WireType::SixtyFourBit, input, text).error().description(),
            "invalid wire type: SixtyFourBit (expected LengthDelimited)");
  EXPECT_EQ(merge_bytes(WireType::EndGroup, input, raw).error().description(),
            "invalid wire type: EndGroup (expected LengthDelimited)");
  EXPECT_EQ(input.remaining(), 4u);
}

TEST(Fields, FloatKeepsItsBits) {
  // In IEEE terms: a quiet NaN, -0.0, +infinity, a negative NaN with extra payload bits, and 1.0;
  // each must come back unchanged, NaN sign and payload included.
  for (const std::uint32_t bits : {0x7fc0'0000u, 0x8000'0000u, 0x7f80'0000u, 0xffc0'0001u, 0x3f80'0000u}) {
    SCOPED_TRACE(bits);
    std::vector<std::uint8_t> bytes;
    put_fixed32(bytes, bits);
    Input input(bytes);
    float value = 1.0f;
    ASSERT_TRUE(merge_float(WireType::ThirtyTwoBit, input, value));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), bits);
  }
}

TEST(Fields, TextAndBytesReplaceAndTextMustBeUtf8) {
  // Three length-delimited values: "ab", "c", then c3 28, a lead byte followed by a byte that is
  // not a continuation.
  const auto bytes = from_hex("02 61 62 01 63 02 c3 28");
  Input input(bytes);
  std::string text = "old";
  ASSERT_TRUE(merge_text(WireType::LengthDelimited, input, text));
  EXPECT_EQ(text, "ab");
  ASSERT_TRUE(merge_text(WireType::LengthDelimited, input, text));
  EXPECT_EQ(text, "c");
  const auto failed = merge_text(WireType::LengthDelimited, input, text);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), DecodeError("invalid string value: data is not UTF-8 encoded"));
  // A failed text merge leaves the field empty rather than holding the previous "c".
  EXPECT_EQ(text, "");

  const auto raw_bytes = from_hex("01 01 01 02");
  Input raw_input(raw_bytes);
  std::vector<std::uint8_t> raw = {9, 9, 9};
  ASSERT_TRUE(merge_bytes(WireType::LengthDelimited, raw_input, raw));
  // The second bytes value replaces the first, so both {9, 9, 9} and {1} are gone.
  ASSERT_TRUE(merge_bytes(WireType::LengthDelimited, raw_input, raw));
  EXPECT_EQ(raw, std::vector<std::uint8_t>{2});
}

TEST(Utf8, RejectsMalformedSequences) {
  struct Row {
    const char* name;
    const char* hex;
    bool valid;
  };
  // Rows cover each sequence length at its limits and each kind of malformed input; the rows that
  // start with eight ASCII bytes put the multibyte part, or its cut, just after that run.
  const Row rows[] = {
      {"empty", "", true},
      {"long ascii", "61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 71", true},
      {"two bytes", "c3 a9", true},
      {"three bytes", "e2 82 ac", true},
      {"four bytes, last code point", "f4 8f bf bf", true},
      {"non-ascii after eight ascii", "61 61 61 61 61 61 61 61 c3 a9", true},
      {"overlong two bytes", "c0 80", false},
      {"overlong three bytes", "e0 80 80", false},
      {"overlong four bytes", "f0 80 80 80", false},
      {"surrogate", "ed a0 80", false},
      {"above U+10FFFF", "f4 90 80 80", false},
      {"lone continuation", "80", false},
      {"cut sequence", "e2 82", false},
      {"bad continuation", "e2 28 a1", false},
      {"cut after ascii block", "61 61 61 61 61 61 61 61 f0 9f 98", false},
      {"byte ff", "ff", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(is_utf8(from_hex(row.hex)), row.valid);
  }
}

TEST(Utf8, AsciiTestSeesAHighBitAtEveryPlace) {
  // Every length up to 40 and every position within it, so a high bit is caught wherever it falls.
  for (std::size_t size = 0; size <= 40; ++size) {
    std::vector<std::uint8_t> text(size, 'a');
    EXPECT_TRUE(is_ascii(text)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      text[at] = 0x80;
      EXPECT_FALSE(is_ascii(text)) << size << " " << at;
      text[at] = 'a';
    }
  }
}

TEST(Fields, NegativeInt32IsItsSignExtendedVarint) {
  for (const std::int32_t value :
       {-1, -2, -127, -128, -300, -(1 << 28), -(1 << 28) - 1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(value);
    std::vector<std::uint8_t> varint;
    put_varint(varint, sign_extend(value));
    // A room of 10, the longest varint, since a negative int32 is written sign-extended to 64
    // bits; any byte written before that room falls outside the buffer.
    EXPECT_EQ(testing::written(10, [&](std::uint8_t* end) { return write_negative_int32(end, value); }), varint);
  }
}

TEST(Fields, WriteLeavesOutDefaultsAndLenMatches) {
  struct Row {
    const char* name;
    std::uint8_t* (*write)(std::uint8_t*);
    std::size_t (*len)();
    const char* hex;
  };
  // Keys here: field 1 length-delimited is 0a, field 2 fixed32 is 15, field 8 varint is 40, field
  // 12 varint is 60, and field 16 needs two key bytes, 80 01. 640 is 5 * 128, so its varint is 80
  // 05. Both signs of zero are left out while a NaN is written.
  const Row rows[] = {
      {"empty text", [](std::uint8_t* end) { return write_text_field(end, 1, ""); },
       [] { return text_field_len(1, ""); }, ""},
      {"text", [](std::uint8_t* end) { return write_text_field(end, 1, "abc"); },
       [] { return text_field_len(1, "abc"); }, "0a 03 61 62 63"},
      {"bytes", [](std::uint8_t* end) { return write_bytes_field(end, 2, from_hex("01 02 03")); },
       [] { return bytes_field_len(2, from_hex("01 02 03")); }, "12 03 01 02 03"},
      {"float 0.0", [](std::uint8_t* end) { return write_float_field(end, 2, 0.0f); },
       [] { return float_field_len(2, 0.0f); }, ""},
      {"float -0.0", [](std::uint8_t* end) { return write_float_field(end, 2, -0.0f); },
       [] { return float_field_len(2, -0.0f); }, ""},
      {"float NaN", [](std::uint8_t* end) { return write_float_field(end, 2, std::bit_cast<float>(0x7fc0'0000u)); },
       [] { return float_field_len(2, std::bit_cast<float>(0x7fc0'0000u)); }, "15 00 00 c0 7f"},
      {"float 1.0", [](std::uint8_t* end) { return write_float_field(end, 2, 1.0f); },
       [] { return float_field_len(2, 1.0f); }, "15 00 00 80 3f"},
      {"int32 0", [](std::uint8_t* end) { return write_int32_field(end, 8, 0); }, [] { return int32_field_len(8, 0); },
       ""},
      {"int32 -1", [](std::uint8_t* end) { return write_int32_field(end, 8, -1); },
       [] { return int32_field_len(8, -1); }, "40 ff ff ff ff ff ff ff ff ff 01"},
      {"uint32 640", [](std::uint8_t* end) { return write_uint32_field(end, 2, 640); },
       [] { return uint32_field_len(2, 640); }, "10 80 05"},
      {"uint32 max", [](std::uint8_t* end) { return write_uint32_field(end, 2, 0xffff'ffff); },
       [] { return uint32_field_len(2, 0xffff'ffff); }, "10 ff ff ff ff 0f"},
      {"bool false", [](std::uint8_t* end) { return write_bool_field(end, 12, false); },
       [] { return bool_field_len(12, false); }, ""},
      {"bool true", [](std::uint8_t* end) { return write_bool_field(end, 12, true); },
       [] { return bool_field_len(12, true); }, "60 01"},
      {"enum unnamed", [](std::uint8_t* end) { return write_enum_field(end, 11, static_cast<Kind>(4)); },
       [] { return enum_field_len(11, static_cast<Kind>(4)); }, "58 04"},
      {"two-byte key", [](std::uint8_t* end) { return write_uint32_field(end, 16, 1); },
       [] { return uint32_field_len(16, 1); }, "80 01 01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The buffer is exactly len() bytes: a write needing more reaches before its start, and one
    // needing fewer leaves out.size() below len(), which the next check catches.
    const auto out = testing::written(row.len(), row.write);
    EXPECT_EQ(to_hex(out), row.hex);
    EXPECT_EQ(row.len(), out.size());
  }
}

}  // namespace
}  // namespace media::common::wire
