/*
 * Tests ResponseEnvelope's codec with table-driven rows. Encoding is checked against exact hex,
 * encoded_len, append-only output and a round trip. Decoding is checked through the printed form,
 * including how repeated members merge or replace. merge_field is called directly to show that a
 * failed member leaves the held result untouched. Failures are checked against a description and
 * field pairs, and every prefix of valid bodies must decode or fail with a truncation error.
 */
#include "media_common/response_envelope.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media_common/debug_form.hpp"
#include "reply_test_bytes.hpp"
#include "wire/test_wire.hpp"

namespace media::common {
namespace {

using testing::decode_error;
using testing::from_hex;
using testing::read_key;
using testing::to_hex;

// What the generator answers every request with.
ResponseEnvelope fixed_reply() { return ResponseEnvelope{Response{MediaReference{}, {}}}; }

// An empty member is still written ("0a 00", "12 00"), while an absent result writes nothing. In
// "two-byte lengths", the 200-byte snapshot gets length "c8 01" (0x48 | 0x80, then 1, giving 72 +
// 128). The member then holds 1 key + 2 length + 200 = 203 bytes, so its length is "cb 01".
TEST(ResponseEnvelope, EncodesTheMemberAlsoWhenEmpty) {
  struct Row {
    const char* name;
    ResponseEnvelope envelope;
    std::string hex;
  };
  const std::vector<std::uint8_t> long_snapshot(200, 0x07);
  const Row rows[] = {
      {"no result", ResponseEnvelope{}, ""},
      {"the fixed reply", fixed_reply(), "0a 02 0a 00"},
      {"Response without metadata", ResponseEnvelope{Response{}}, "0a 00"},
      {"Response with a snapshot", ResponseEnvelope{Response{std::nullopt, {1, 2, 3}}}, "0a 05 12 03 01 02 03"},
      {"Response with metadata and a snapshot", ResponseEnvelope{Response{MediaReference{"u", Progress{}}, {9}}},
       "0a 0a 0a 05 0a 01 75 22 00 12 01 09"},
      {"two-byte lengths", ResponseEnvelope{Response{std::nullopt, long_snapshot}},
       "0a cb 01 12 c8 01 " + to_hex(long_snapshot)},
      {"Error with an empty message", ResponseEnvelope{Error{}}, "12 00"},
      {"Error abc", ResponseEnvelope{Error{"abc"}}, "12 05 0a 03 61 62 63"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> out = {0xee};  // encode appends
    row.envelope.encode(out);
    // ASSERT stops the row here, so the erase below never removes an encoded byte.
    ASSERT_EQ(out.front(), 0xee);
    out.erase(out.begin());
    EXPECT_EQ(to_hex(out), row.hex);
    EXPECT_EQ(row.envelope.encoded_len(), out.size());
    // Every row must also decode back to an equal envelope.
    EXPECT_EQ(ResponseEnvelope::decode(out), row.envelope);
  }
}

// Members of different kinds replace each other, and members of the same kind merge. A later empty
// Error keeps the earlier message "a" because it carries no text, while one with "b" replaces it.
// Merged metadata takes the newer uuid but keeps the earlier state. Undeclared fields are skipped
// both in the envelope and inside members.
TEST(ResponseEnvelope, DecodesMergesReplacesAndPrints) {
  struct Row {
    const char* name;
    const char* hex;
    const char* printed;
  };
  const Row rows[] = {
      {"the fixed reply", "0a 02 0a 00",
       R"(ResponseEnvelope { result: Some(Response(Response { metadata: Some(MediaReference { uuid: "", )"
       R"(state: None }), snapshot: [] })) })"},
      {"empty body", "", "ResponseEnvelope { result: None }"},
      {"Response without metadata", "0a 00",
       "ResponseEnvelope { result: Some(Response(Response { metadata: None, snapshot: [] })) }"},
      {"snapshot", "0a 05 12 03 01 02 ff",
       "ResponseEnvelope { result: Some(Response(Response { metadata: None, snapshot: [1, 2, 255] })) }"},
      {"Error abc", "12 05 0a 03 61 62 63", R"(ResponseEnvelope { result: Some(Error(Error { message: "abc" })) })"},
      {"Error with an empty message", "12 00", R"(ResponseEnvelope { result: Some(Error(Error { message: "" })) })"},
      {"a later Error replaces the Response", "0a 05 12 03 01 02 03 12 00",
       R"(ResponseEnvelope { result: Some(Error(Error { message: "" })) })"},
      {"a later Response replaces the Error", "12 03 0a 01 61 0a 00",
       "ResponseEnvelope { result: Some(Response(Response { metadata: None, snapshot: [] })) }"},
      {"a later snapshot replaces the bytes", "0a 03 12 01 01 0a 03 12 01 02",
       "ResponseEnvelope { result: Some(Response(Response { metadata: None, snapshot: [2] })) }"},
      {"a later Response merges its metadata", "0a 03 12 01 01 0a 02 0a 00",
       R"(ResponseEnvelope { result: Some(Response(Response { metadata: Some(MediaReference { uuid: "", )"
       R"(state: None }), snapshot: [1] })) })"},
      {"metadata merges: uuid replaced, state kept", "0a 07 0a 05 0a 01 61 22 00 0a 05 0a 03 0a 01 62",
       R"(ResponseEnvelope { result: Some(Response(Response { metadata: Some(MediaReference { uuid: "b", )"
       R"(state: Some(Progress(Progress)) }), snapshot: [] })) })"},
      {"a later Error with a message replaces the text", "12 03 0a 01 61 12 03 0a 01 62",
       R"(ResponseEnvelope { result: Some(Error(Error { message: "b" })) })"},
      {"a later empty Error keeps the text", "12 03 0a 01 61 12 00",
       R"(ResponseEnvelope { result: Some(Error(Error { message: "a" })) })"},
      {"fields 3 and above skipped", "18 01 0a 02 18 05 12 02 10 01 12 05 22 03 61 62 63",
       R"(ResponseEnvelope { result: Some(Error(Error { message: "" })) })"},
      {"a Response whose body only skips", "0a 02 18 05",
       "ResponseEnvelope { result: Some(Response(Response { metadata: None, snapshot: [] })) }"},
      {"escaped message", "12 06 0a 04 09 5c 00 7f",
       R"(ResponseEnvelope { result: Some(Error(Error { message: "\t\\\0\u{7f}" })) })"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto envelope = testing::decoded_reply(from_hex(row.hex));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(debug::to_string(*envelope), row.printed);
  }
}

// The fixed reply is a Response holding present but empty metadata; it decodes to fixed_reply()
// and encodes back to the same four bytes.
TEST(ResponseEnvelope, TheFixedReplyRoundTrips) {
  const auto envelope = ResponseEnvelope::decode(from_hex("0a 02 0a 00")).value();
  EXPECT_EQ(envelope, fixed_reply());
  std::vector<std::uint8_t> out;
  envelope.encode(out);
  EXPECT_EQ(to_hex(out), "0a 02 0a 00");
}

// Each row reads the member's key first and then hands the rest of the input to merge_field with
// the full recursion budget. The member body "12 05" declares a five-byte snapshot with no bytes
// behind it. Even when no result was held, a failure must leave `result` as nullopt.
TEST(ResponseEnvelope, AFailedMemberLeavesTheHeldMemberInPlace) {
  struct Row {
    const char* name;
    std::optional<ResponseEnvelope::Result> held;
    const char* hex;  // one member that fails
  };
  const Row rows[] = {
      {"Response with a bad snapshot after an Error", Error{"a"}, "0a 02 12 05"},
      {"Error with a bad message after a Response", Response{MediaReference{}, {1}}, "12 03 0a 01 ff"},
      {"Response with a bad snapshot into no result", std::nullopt, "0a 02 12 05"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResponseEnvelope envelope{row.held};
    const auto bytes = from_hex(row.hex);
    wire::Input input(bytes);
    const auto key = read_key(input).value();
    // The returned MergeResult tests false when the member failed.
    EXPECT_FALSE(envelope.merge_field(key.number, key.wire_type, input, wire::kRecursionLimit));
    EXPECT_EQ(envelope.result, row.held);
  }
}

// In "field read beyond the member", the Response's length 3 cuts the two-byte snapshot after one
// byte while input continues, which gives "delimited length exceeded". In "bad skip inside an
// Error", the undeclared field 3 fails with only the envelope's pair. Keys and skips of the
// envelope itself carry no pair.
TEST(ResponseEnvelope, FailsWithTheDescriptionAndPairs) {
  const std::pair<std::string, std::string> result{"ResponseEnvelope", "result"};
  struct Row {
    const char* name;
    const char* hex;
    DecodeError error;
  };
  const Row rows[] = {
      {"Response as varint", "08 01", decode_error("invalid wire type: Varint (expected LengthDelimited)", {result})},
      {"Error as fixed32", "15 00 00 00 00",
       decode_error("invalid wire type: ThirtyTwoBit (expected LengthDelimited)", {result})},
      {"member past the end", "0a 05 00", decode_error("buffer underflow", {result})},
      {"member length malformed", "12 80", decode_error("invalid varint", {result})},
      {"field read beyond the member", "0a 03 12 02 01 02", decode_error("delimited length exceeded", {result})},
      {"bad key inside a Response", "0a 01 00", decode_error("invalid tag value: 0", {result})},
      {"bad skip inside an Error", "12 02 1a 05", decode_error("buffer underflow", {result})},
      {"snapshot as varint", "0a 02 10 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", {{"Response", "snapshot"}, result})},
      {"snapshot past the end", "0a 03 12 05 01", decode_error("buffer underflow", {{"Response", "snapshot"}, result})},
      {"metadata as fixed64", "0a 09 09 00 00 00 00 00 00 00 00",
       decode_error("invalid wire type: SixtyFourBit (expected LengthDelimited)", {{"Response", "metadata"}, result})},
      {"metadata past the end", "0a 02 0a 05", decode_error("buffer underflow", {{"Response", "metadata"}, result})},
      {"bad key inside metadata", "0a 03 0a 01 0f",
       decode_error("invalid wire type value: 7", {{"Response", "metadata"}, result})},
      {"message not UTF-8", "12 04 0a 02 c3 28",
       decode_error("invalid string value: data is not UTF-8 encoded", {{"Error", "message"}, result})},
      {"message as varint", "12 02 08 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", {{"Error", "message"}, result})},
      {"bad key of the envelope", "0f", decode_error("invalid wire type value: 7")},
      {"key above 2^32 - 1", "80 80 80 80 10", decode_error("invalid key value: 4294967296")},
      {"bad skip of the envelope", "1a 05", decode_error("buffer underflow")},
      {"end group of the envelope", "1c", decode_error("unexpected end group tag")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::expect_reply_error(row.hex, row.error);
  }
}

// Every prefix of a valid body decodes or fails cleanly. Each prefix gets its
// own allocation of its exact size, so that ASan sees any read past its end.
TEST(ResponseEnvelope, EveryPrefixOfAValidBodyDecodesOrFailsCleanly) {
  const std::set<std::string> descriptions = {"invalid varint", "buffer underflow", "delimited length exceeded",
                                              "invalid string value: data is not UTF-8 encoded",
                                              "unexpected end group tag"};
  // A MediaInfo with multibyte UTF-8 text and a negative ContentType, so prefixes also cut inside
  // multibyte characters and a ten-byte varint.
  const MediaInfo full{"a", 640, 480, 30.0f, 12.5f, 2, "h\xc3\xa9", "Ann", "T", 90.0f, ContentType{-1}, true};
  // Nests Response, MediaReference and MediaReferenceInfo, so prefixes end at every level of
  // nesting.
  const ResponseEnvelope deep{
      Response{MediaReference{"6f1c8e3a", MediaReferenceInfo{full, ThumbnailInfo{"t\xe2\x82\xac"}}}, {1, 2, 3}}};
  std::vector<std::uint8_t> deep_bytes;
  deep.encode(deep_bytes);
  // The third body is a hand-built reference with undeclared fields, a group and the uuid placed
  // last. The fourth body has an Error replaced by a Response, followed by an undeclared fixed64
  // field.
  const std::string bodies[] = {
      "0a 02 0a 00",
      to_hex(deep_bytes),
      testing::reply_with_reference("1a 0b 08 ff ff ff ff ff ff ff ff ff 01 2b 08 01 2c 22 02 08 01 0a 01 61"),
      "12 05 0a 03 61 62 63 0a 05 12 03 01 02 03 19 01 02 03 04 05 06 07 08",
  };
  for (const std::string& hex : bodies) {
    const auto body = from_hex(hex);
    ASSERT_TRUE(ResponseEnvelope::decode(body)) << hex;
    // `len` includes both 0 and the full size.
    for (std::size_t len = 0; len <= body.size(); ++len) {
      SCOPED_TRACE(hex.substr(0, len * 3));
      const std::vector<std::uint8_t> prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(len));
      const auto envelope = ResponseEnvelope::decode(prefix);
      // Cuts on a field boundary may decode successfully, so only failures are checked.
      if (!envelope) {
        EXPECT_TRUE(descriptions.contains(envelope.error().description())) << envelope.error();
      }
    }
  }
}

}  // namespace
}  // namespace media::common
