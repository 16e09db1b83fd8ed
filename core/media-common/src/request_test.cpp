/*
 * Tests Request's wire codec with table-driven rows. Encoding is checked against exact hex and
 * against encoded_len. Decoded values are checked through their debug::to_string form and through
 * re-encoding. Failing decodes are checked against a description plus the (message, field) pairs
 * that lead from the failing field out to Request, innermost first. A last test decodes every
 * prefix of valid bodies and accepts either success or one of a fixed set of truncation errors.
 */
#include "media_common/request.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "media_common/debug_form.hpp"
#include "media_common/wire/output.hpp"
#include "test_bytes.hpp"

namespace media::common {
namespace {

using testing::decode_error;
using testing::from_hex;
using testing::to_hex;

constexpr char kUuid[] = "6f1c8e3a-2b4d-4c5e-9f70-1a2b3c4d5e6f";
// The float quiet NaN bit pattern; the "NaN written" row expects its little-endian bytes "00 00 c0
// 7f" after key 0x15.
const float kQuietNan = std::bit_cast<float>(0x7fc0'0000u);

// Sets only position, rotation and insets_top, so every other Transformation field keeps its
// default and is left out of the encoding.
Transformation with_floats(float position, float rotation, float insets_top) {
  Transformation transformation;
  transformation.position = position;
  transformation.rotation = rotation;
  transformation.insets_top = insets_top;
  return transformation;
}

// Takes the 36 characters of kUuid without the terminating NUL, which is why the rows prefix it
// with "0a 24": field 1, length-delimited, length 36.
std::string uuid_hex() { return to_hex(std::vector<std::uint8_t>(kUuid, kUuid + 36)); }

// 101 start groups of the undeclared field 3, then their ends.
std::vector<std::uint8_t> nested_groups(int depth) {
  // 0x1b is (3 << 3) | 3, a start group of field 3, and 0x1c is (3 << 3) | 4, its end group; all
  // starts come first, so `depth` groups nest inside each other.
  std::vector<std::uint8_t> body(static_cast<std::size_t>(depth), 0x1b);
  body.insert(body.end(), static_cast<std::size_t>(depth), 0x1c);
  return body;
}

// An empty url and absent floats are left out, but a present Transformation is written even when
// every field is default ("12 00"). flip_mode -1 is written as a ten-byte varint after key 0x40.
// In the "every field" row, flip_mode 300 becomes "ac 02": the low seven bits 0x2c get the
// continuation bit to make 0xac, then 300 >> 7 gives 2.
TEST(Request, EncodesWithDefaultsLeftOut) {
  struct Row {
    const char* name;
    Request request;
    std::string hex;
  };
  Transformation effects_position_flip;
  effects_position_flip.effects.resize(2);
  effects_position_flip.position = 1.0f;
  effects_position_flip.flip_mode = -1;
  Transformation all_fields = with_floats(1.0f, 2.0f, 0.5f);
  all_fields.insets_left = -1.0f;
  all_fields.insets_right = 3.0f;
  all_fields.insets_bottom = 4.0f;
  all_fields.flip_mode = 300;
  // In "-0.0 left out", position 0.0 and rotation -0.0 are both omitted, and only insets_top 0.5
  // appears, under key 0x25 (field 4, fixed32).
  const Row rows[] = {
      {"empty", Request{}, ""},
      {"default transformation", Request{"", Transformation{}}, "12 00"},
      {"probe", Request{kUuid, Transformation{}}, "0a 24 " + uuid_hex() + " 12 00"},
      {"effects, position, flip -1", Request{"", effects_position_flip},
       "12 14 0a 00 0a 00 15 00 00 80 3f 40 ff ff ff ff ff ff ff ff ff 01"},
      {"-0.0 left out", Request{"", with_floats(0.0f, -0.0f, 0.5f)}, "12 05 25 00 00 00 3f"},
      {"NaN written", Request{"", with_floats(kQuietNan, 0.0f, 0.0f)}, "12 05 15 00 00 c0 7f"},
      {"every field", Request{"a", all_fields},
       "0a 01 61 12 21 15 00 00 80 3f 1d 00 00 00 40 25 00 00 00 3f 2d 00 00 80 bf 35 00 00 40 40 3d 00 00 80 40 "
       "40 ac 02"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> out;
    row.request.encode(out);
    EXPECT_EQ(to_hex(out), row.hex);
    // encoded_len must predict exactly the bytes encode appended.
    EXPECT_EQ(row.request.encoded_len(), out.size());
  }
}

// The rows show the merge rules. A repeated transformation merges: position 1.0 comes from the
// first, rotation 2.0 from the second, and effects are appended to make two. A repeated url
// replaces the earlier one. flip_mode "83 80 80 80 10" is 3 + 2^32, which keeps only its low 32
// bits and reads 3. Undeclared fields of every wire type, and groups, are skipped at each level.
TEST(Request, DecodesAndPrints) {
  struct Row {
    const char* name;
    std::string hex;
    const char* printed;
  };
  // The printed form of a default Transformation, shared by the rows that carry one.
  const std::string defaults =
      "Transformation { effects: [], position: 0.0, rotation: 0.0, insets_top: 0.0, insets_left: 0.0, "
      "insets_right: 0.0, insets_bottom: 0.0, flip_mode: 0 }";
  const std::string empty_url_default = R"(Request { url: "", transformation: Some()" + defaults + ") }";
  const std::string probe = "Request { url: \"" + std::string(kUuid) + "\", transformation: Some(" + defaults + ") }";
  const Row rows[] = {
      {"empty body", "", R"(Request { url: "", transformation: None })"},
      {"present default transformation", "12 00", empty_url_default.c_str()},
      {"probe", "0a 24 " + uuid_hex() + " 12 00", probe.c_str()},
      {"effects, position 1.0, flip -1", "12 14 0a 00 0a 00 15 00 00 80 3f 40 ff ff ff ff ff ff ff ff ff 01",
       R"(Request { url: "", transformation: Some(Transformation { effects: [Effect, Effect], position: 1.0, )"
       R"(rotation: 0.0, insets_top: 0.0, insets_left: 0.0, insets_right: 0.0, insets_bottom: 0.0, flip_mode: -1 }) })"},
      {"NaN and -0.0 keep their bits", "12 0a 15 00 00 c0 7f 1d 00 00 00 80",
       R"(Request { url: "", transformation: Some(Transformation { effects: [], position: NaN, rotation: -0.0, )"
       R"(insets_top: 0.0, insets_left: 0.0, insets_right: 0.0, insets_bottom: 0.0, flip_mode: 0 }) })"},
      {"flip_mode 2^32 + 3 reads 3", "12 06 40 83 80 80 80 10",
       R"(Request { url: "", transformation: Some(Transformation { effects: [], position: 0.0, rotation: 0.0, )"
       R"(insets_top: 0.0, insets_left: 0.0, insets_right: 0.0, insets_bottom: 0.0, flip_mode: 3 }) })"},
      {"two transformations merge", "12 07 15 00 00 80 3f 0a 00 12 07 1d 00 00 00 40 0a 00",
       R"(Request { url: "", transformation: Some(Transformation { effects: [Effect, Effect], position: 1.0, )"
       R"(rotation: 2.0, insets_top: 0.0, insets_left: 0.0, insets_right: 0.0, insets_bottom: 0.0, flip_mode: 0 }) })"},
      {"second url replaces", "0a 01 61 0a 02 62 63", R"(Request { url: "bc", transformation: None })"},
      {"undeclared fields skipped", "18 01 1b 08 01 1c 12 0b 48 01 0a 02 08 01 55 00 00 00 00 22 00",
       R"(Request { url: "", transformation: Some(Transformation { effects: [Effect], position: 0.0, )"
       R"(rotation: 0.0, insets_top: 0.0, insets_left: 0.0, insets_right: 0.0, insets_bottom: 0.0, flip_mode: 0 }) })"},
      {"escaped url", "0a 06 22 5c 0a 01 cc 81", R"(Request { url: "\"\\\n\u{1}\u{301}", transformation: None })"},
      {"100 nested skipped groups", to_hex(nested_groups(100)), R"(Request { url: "", transformation: None })"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto request = Request::decode(from_hex(row.hex));
    // ASSERT stops the row before the printout dereferences a failed result.
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(debug::to_string(*request), row.printed);
  }
}

TEST(Request, DecodedValuesReencodeToCanonicalBytes) {
  // A present default Transformation stays present; -0.0 reads back as 0.0.
  const auto present = Request::decode(from_hex("12 00")).value();
  EXPECT_TRUE(present.transformation.has_value());
  std::vector<std::uint8_t> out;
  // Position -0.0 is left out when encoding, so decoding yields +0.0.
  Request{"", with_floats(-0.0f, 0.0f, 0.0f)}.encode(out);
  const auto zero = Request::decode(out).value();
  EXPECT_EQ(zero, (Request{"", Transformation{}}));
  // Since -0.0 == 0.0, the equality above cannot tell the two apart; signbit can.
  EXPECT_FALSE(std::signbit(zero.transformation->position));
}

// Errors inside a declared field carry a pair for each message on the way down. Errors from keys,
// or from skipping undeclared fields, carry only the pairs of the enclosing messages. "float read
// beyond the body" differs from "position with three bytes left": the transformation's length 3
// stops the fixed32 while more input follows, which gives "delimited length exceeded" rather than
// "buffer underflow". The key "80 80 80 80 10" equals 16 << 28 = 4294967296. In "group closed by
// another number", 0x24 ends a group of field 4 that was opened as field 3.
TEST(Request, FailsWithTheDescriptionAndPairs) {
  const std::pair<std::string, std::string> request_url{"Request", "url"};
  const std::pair<std::string, std::string> request_transformation{"Request", "transformation"};
  struct Row {
    const char* name;
    std::string hex;
    DecodeError error;
  };
  const Row rows[] = {
      {"url not UTF-8", "0a 02 c3 28", decode_error("invalid string value: data is not UTF-8 encoded", {request_url})},
      {"url as varint", "08 01", decode_error("invalid wire type: Varint (expected LengthDelimited)", {request_url})},
      {"url past the end", "0a 05 61", decode_error("buffer underflow", {request_url})},
      {"url length malformed", "0a ff", decode_error("invalid varint", {request_url})},
      {"position with three bytes left", "12 04 15 00 00 00",
       decode_error("buffer underflow", {{"Transformation", "position"}, request_transformation})},
      {"float read beyond the body", "12 03 15 00 00 0a 00",
       decode_error("delimited length exceeded", {request_transformation})},
      {"position as varint", "12 02 10 01",
       decode_error("invalid wire type: Varint (expected ThirtyTwoBit)",
                    {{"Transformation", "position"}, request_transformation})},
      {"insets_bottom as length-delimited", "12 02 3a 00",
       decode_error("invalid wire type: LengthDelimited (expected ThirtyTwoBit)",
                    {{"Transformation", "insets_bottom"}, request_transformation})},
      {"flip_mode as fixed32", "12 05 45 00 00 00 00",
       decode_error("invalid wire type: ThirtyTwoBit (expected Varint)",
                    {{"Transformation", "flip_mode"}, request_transformation})},
      {"flip_mode cut", "12 02 40 ff",
       decode_error("invalid varint", {{"Transformation", "flip_mode"}, request_transformation})},
      {"effect as varint", "12 02 08 00",
       decode_error("invalid wire type: Varint (expected LengthDelimited)",
                    {{"Transformation", "effects"}, request_transformation})},
      {"effect body past the end", "12 02 0a 05",
       decode_error("buffer underflow", {{"Transformation", "effects"}, request_transformation})},
      {"bad key inside an effect", "12 03 0a 01 00",
       decode_error("invalid tag value: 0", {{"Transformation", "effects"}, request_transformation})},
      {"bad skip inside an effect", "12 04 0a 02 0d 00",
       decode_error("buffer underflow", {{"Transformation", "effects"}, request_transformation})},
      {"bad key inside the transformation", "12 01 07",
       decode_error("invalid wire type value: 7", {request_transformation})},
      {"bad skip inside the transformation", "12 02 4d 00", decode_error("buffer underflow", {request_transformation})},
      {"transformation as fixed32", "15 00 00 00 00",
       decode_error("invalid wire type: ThirtyTwoBit (expected LengthDelimited)", {request_transformation})},
      {"transformation past the end", "12 05 00", decode_error("buffer underflow", {request_transformation})},
      {"transformation length malformed", "12 80", decode_error("invalid varint", {request_transformation})},
      {"tag 0", "00", decode_error("invalid tag value: 0")},
      {"wire type 7", "0f", decode_error("invalid wire type value: 7")},
      {"key above 2^32 - 1", "80 80 80 80 10", decode_error("invalid key value: 4294967296")},
      {"key cut", "80", decode_error("invalid varint")},
      {"skipped field past the end", "1a 05 00", decode_error("buffer underflow")},
      {"end group outside a group", "1c", decode_error("unexpected end group tag")},
      {"group closed by another number", "1b 24", decode_error("unexpected end group tag")},
      {"input ends inside a group", "1b 08 01", decode_error("invalid varint")},
      {"101 nested groups", to_hex(nested_groups(101)), decode_error("recursion limit reached")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto request = Request::decode(from_hex(row.hex));
    // The streamed value is evaluated only when the assertion fails, that is when `request` holds
    // a value, so the dereference is valid.
    ASSERT_FALSE(request) << *request;
    EXPECT_EQ(request.error(), row.error) << request.error();
  }
}

// Every prefix of a valid body decodes or fails cleanly. Each prefix gets its
// own allocation of its exact size, so that ASan sees any read past its end.
TEST(Request, EveryPrefixOfAValidBodyDecodesOrFailsCleanly) {
  // The only descriptions a cut body may fail with; key-range and recursion errors are not
  // expected from a prefix.
  const std::set<std::string> descriptions = {"invalid varint",
                                              "buffer underflow",
                                              "delimited length exceeded",
                                              "invalid string value: data is not UTF-8 encoded",
                                              "unexpected end group tag",
                                              "invalid tag value: 0",
                                              "invalid wire type value: 7"};
  // The first body is the probe. The second sets every field, with a three-byte UTF-8 url and
  // flip_mode -1. The third mixes undeclared varint, group, nested and fixed64 fields.
  const std::string bodies[] = {
      "0a 24 " + uuid_hex() + " 12 00",
      "0a 03 e2 82 ac 12 25 0a 00 0a 02 08 01 15 00 00 80 3f 1d 00 00 00 40 25 00 00 00 3f 2d 00 00 80 bf 40 ff ff "
      "ff ff ff ff ff ff ff 01",
      "18 01 1b 08 01 1c 12 0b 48 01 0a 02 08 01 55 00 00 00 00 22 00 19 01 02 03 04 05 06 07 08",
  };
  for (const std::string& hex : bodies) {
    const auto body = from_hex(hex);
    ASSERT_TRUE(Request::decode(body)) << hex;
    // `len` runs up to and including size(), so both the empty prefix and the whole body are
    // decoded.
    for (std::size_t len = 0; len <= body.size(); ++len) {
      // Each byte takes three characters of `hex`, so the trace shows exactly the prefix under
      // test.
      SCOPED_TRACE(hex.substr(0, len * 3));
      const std::vector<std::uint8_t> prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(len));
      const auto request = Request::decode(prefix);
      // A prefix may still succeed when the cut falls on a field boundary.
      if (!request) {
        EXPECT_TRUE(descriptions.contains(request.error().description())) << request.error();
      }
    }
  }
}

}  // namespace
}  // namespace media::common
