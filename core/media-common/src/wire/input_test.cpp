/*
 * Tests the input reader through the read_* helpers and Input::skip: varints at every length and
 * malformed ending, keys and the order in which their faults are reported, fixed and
 * length-delimited reads that must fit the bytes left, and skipping of every wire type under a
 * nesting budget. Each row carries either the expected value or the exact error.
 */
#include "media_common/wire/input.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "media_common/wire/varint.hpp"
#include "test_bytes.hpp"
#include "wire/test_wire.hpp"

namespace media::common::wire {
namespace {

using testing::from_hex;
using testing::put_varint;
using testing::read_fixed32;
using testing::read_key;
using testing::read_length_delimited;
using testing::read_varint;

TEST(Varint, ReadsEdgeValuesAndRejectsMalformed) {
  struct Row {
    const char* name;
    const char* hex;
    std::optional<std::uint64_t> value;  // nullopt: "invalid varint"
  };
  // A varint takes 7 bits per byte, low group first, and a set high bit means another byte
  // follows: 80 01 is 0 + 1 * 128 = 128, and 80 00 is a two-byte zero that is still accepted.
  const Row rows[] = {
      {"zero", "00", 0},
      {"largest one byte", "7f", 127},
      {"smallest two bytes", "80 01", 128},
      {"non-minimal zero", "80 00", 0},
      {"largest two bytes", "ff 7f", 16383},
      {"2^32 + 3", "83 80 80 80 10", 4294967299u},
      {"int32 -1 sign-extended", "ff ff ff ff ff ff ff ff ff 01", std::numeric_limits<std::uint64_t>::max()},
      {"2^63", "80 80 80 80 80 80 80 80 80 01", std::uint64_t{1} << 63},
      {"three bytes", "80 80 01", std::uint64_t{1} << 14},
      {"eight bytes", "ff ff ff ff ff ff ff 7f", (std::uint64_t{1} << 56) - 1},
      {"nine bytes", "80 80 80 80 80 80 80 80 7f", std::uint64_t{0x7f} << 56},
      {"empty input", "", std::nullopt},
      {"cut after a continuation byte", "80", std::nullopt},
      {"cut after two continuation bytes", "80 80", std::nullopt},
      {"cut after nine bytes", "ff ff ff ff ff ff ff ff ff", std::nullopt},
      {"tenth byte 2", "ff ff ff ff ff ff ff ff ff 02", std::nullopt},
      {"eleven bytes", "ff ff ff ff ff ff ff ff ff ff 01", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto bytes = from_hex(row.hex);
    Input input(bytes);
    const auto value = read_varint(input);
    if (row.value) {
      ASSERT_TRUE(value) << value.error();
      EXPECT_EQ(*value, *row.value);
      EXPECT_TRUE(input.empty());
      // With ten more bytes after it, the varint is read a word at a time.
      auto padded = bytes;
      padded.insert(padded.end(), 10, 0x81);
      Input followed(padded);
      EXPECT_EQ(read_varint(followed).value(), *row.value);
      // All ten padding bytes must remain, so the read stopped exactly at the varint's end.
      EXPECT_EQ(followed.remaining(), 10u);
    } else {
      // Invalid rows end on a byte with its high bit set, or have a tenth byte above 1, which
      // covers both 02 and the ff that would start an eleventh byte.
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error().description(), "invalid varint");
    }
  }
}

TEST(Varint, WrittenLengthMatchesVarintLenAndReadsBack) {
  // Values at each boundary where the encoded length grows by a byte, plus the largest 64-bit
  // values.
  for (const std::uint64_t value :
       {std::uint64_t{0}, std::uint64_t{127}, std::uint64_t{128}, std::uint64_t{16383}, std::uint64_t{16384},
        std::uint64_t{0xffff'ffff}, std::uint64_t{1} << 63, std::numeric_limits<std::uint64_t>::max()}) {
    SCOPED_TRACE(value);
    std::vector<std::uint8_t> out;
    put_varint(out, value);
    EXPECT_EQ(out.size(), varint_len(value));
    Input input(out);
    EXPECT_EQ(read_varint(input).value(), value);
  }
  // An int32 -1 is sign-extended to 64 bits and so takes the full ten bytes, while int32 max stays
  // at five.
  EXPECT_EQ(varint_len(sign_extend(-1)), 10u);
  EXPECT_EQ(varint_len(sign_extend(std::numeric_limits<std::int32_t>::max())), 5u);
}

TEST(Key, ReadsNumberAndWireTypeOrFailsInOrder) {
  struct Row {
    const char* name;
    const char* hex;
    std::uint32_t number;
    WireType wire_type;
    const char* error;  // nullptr: success
  };
  // A key is number << 3 | wire type: 08 is field 1 type 0, 15 is field 2 type 5, 82 01 is 130,
  // field 16 type 2. Faults are reported in order: a bad varint, then a value above 2^32 - 1, then
  // wire type 6 or 7, then number 0, as the ff ff ff ff 1f and 07 rows show.
  const Row rows[] = {
      {"field 1 varint", "08", 1, WireType::Varint, nullptr},
      {"field 2 fixed32", "15", 2, WireType::ThirtyTwoBit, nullptr},
      {"two-byte key", "82 01", 16, WireType::LengthDelimited, nullptr},
      {"largest number", "f8 ff ff ff 0f", 0x1fff'ffff, WireType::Varint, nullptr},
      {"empty input", "", 0, {}, "invalid varint"},
      {"cut key", "88", 0, {}, "invalid varint"},
      {"above 2^32 - 1 wins over a bad wire type", "ff ff ff ff 1f", 0, {}, "invalid key value: 8589934591"},
      {"2^32", "80 80 80 80 10", 0, {}, "invalid key value: 4294967296"},
      {"wire type 7 at 2^32 - 1", "ff ff ff ff 0f", 0, {}, "invalid wire type value: 7"},
      {"wire type 6", "0e", 0, {}, "invalid wire type value: 6"},
      {"wire type 7 wins over number 0", "07", 0, {}, "invalid wire type value: 7"},
      {"number 0", "00", 0, {}, "invalid tag value: 0"},
      {"number 0 as a long varint", "82 00", 0, {}, "invalid tag value: 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto bytes = from_hex(row.hex);
    Input input(bytes);
    const auto key = read_key(input);
    if (row.error == nullptr) {
      ASSERT_TRUE(key) << key.error();
      EXPECT_EQ(key->number, row.number);
      EXPECT_EQ(key->wire_type, row.wire_type);
    } else {
      ASSERT_FALSE(key);
      EXPECT_EQ(key.error(), DecodeError(row.error));
    }
  }
}

TEST(Input, FixedAndLengthDelimitedCheckTheBytesLeft) {
  // Fixed32 is little-endian: 00 00 c0 7f reads as 0x7fc00000.
  const auto four = from_hex("00 00 c0 7f");
  Input fixed(four);
  EXPECT_EQ(read_fixed32(fixed).value(), 0x7fc0'0000u);

  const auto three = from_hex("00 00 80");
  Input short_fixed(three);
  EXPECT_EQ(read_fixed32(short_fixed).error().description(), "buffer underflow");

  const auto text = from_hex("02 61 62 ff");
  Input delimited(text);
  // Length 2 takes "ab" and leaves the trailing ff unread.
  const auto span = read_length_delimited(delimited).value();
  EXPECT_EQ(std::string(span.begin(), span.end()), "ab");
  EXPECT_EQ(delimited.remaining(), 1u);

  const auto long_count = from_hex("03 61 62");
  Input past_end(long_count);
  // A count of 3 with two bytes left fails rather than returning a short span.
  EXPECT_EQ(read_length_delimited(past_end).error().description(), "buffer underflow");
}

TEST(Skip, SkipsEveryWireTypeAndReportsItsErrors) {
  struct Row {
    const char* name;
    std::uint32_t number;
    WireType wire_type;
    const char* hex;  // what follows the key
    std::uint32_t budget;
    const char* error;  // nullptr: the whole input is consumed
  };
  // In the group rows 2c is field 5 EndGroup and 33 and 34 are field 6 StartGroup and EndGroup, so
  // 34 alone closes the wrong group. The budget counts levels: fields inside a group are skipped
  // with one less, so a group holding a field needs 2, and 0 fails even for a plain varint.
  const Row rows[] = {
      {"varint", 9, WireType::Varint, "ff 01", 100, nullptr},
      {"cut varint", 9, WireType::Varint, "ff", 100, "invalid varint"},
      {"eight bytes", 9, WireType::SixtyFourBit, "01 02 03 04 05 06 07 08", 100, nullptr},
      {"seven bytes for eight", 9, WireType::SixtyFourBit, "01 02 03 04 05 06 07", 100, "buffer underflow"},
      {"four bytes", 9, WireType::ThirtyTwoBit, "01 02 03 04", 100, nullptr},
      {"three bytes for four", 9, WireType::ThirtyTwoBit, "01 02 03", 100, "buffer underflow"},
      {"length-delimited", 9, WireType::LengthDelimited, "02 aa bb", 100, nullptr},
      {"length past the end", 9, WireType::LengthDelimited, "05 01", 100, "buffer underflow"},
      {"bad length varint", 9, WireType::LengthDelimited, "80", 100, "invalid varint"},
      {"group with fields", 5, WireType::StartGroup, "08 01 12 01 aa 2c", 100, nullptr},
      {"group within a group", 5, WireType::StartGroup, "33 34 2c", 100, nullptr},
      {"empty group", 5, WireType::StartGroup, "2c", 100, nullptr},
      {"group closed by another number", 5, WireType::StartGroup, "34", 100, "unexpected end group tag"},
      {"group cut before its end", 5, WireType::StartGroup, "08 01", 100, "invalid varint"},
      {"bad key inside a group", 5, WireType::StartGroup, "00", 100, "invalid tag value: 0"},
      {"bad field inside a group", 5, WireType::StartGroup, "15 00", 100, "buffer underflow"},
      {"end group outside a group", 5, WireType::EndGroup, "", 100, "unexpected end group tag"},
      {"budget 0", 9, WireType::Varint, "01", 0, "recursion limit reached"},
      {"budget 1, flat group", 5, WireType::StartGroup, "08 01 2c", 1, "recursion limit reached"},
      {"budget 2, flat group", 5, WireType::StartGroup, "08 01 2c", 2, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto bytes = from_hex(row.hex);
    Input input(bytes);
    const auto skipped = input.skip(row.number, row.wire_type, row.budget);
    if (row.error == nullptr) {
      ASSERT_TRUE(skipped) << skipped.error();
      // Success also means every byte after the key was consumed.
      EXPECT_TRUE(input.empty());
    } else {
      ASSERT_FALSE(skipped);
      EXPECT_EQ(skipped.error(), DecodeError(row.error));
    }
  }
}

}  // namespace
}  // namespace media::common::wire
