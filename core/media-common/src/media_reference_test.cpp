/*
 * Checks MediaReference: a uuid string in field 1 plus one state member out of Success (field 2),
 * Error (field 3) and Progress (field 4). Encoding writes the chosen member even when its body is
 * empty, and each row also round-trips through a reply. Decoding replaces one member with a
 * different one and merges a repeated one. A member that fails to decode leaves the held state
 * untouched, and each decode failure carries its description and field path. ErrorCode prints a
 * name for the codes that have one and a number otherwise.
 */
#include "media_common/media_reference.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "media_common/debug_form.hpp"
#include "media_common/response_envelope.hpp"
#include "reply_test_bytes.hpp"
#include "wire/test_wire.hpp"

namespace media::common {
namespace {

using testing::decode_error;
using testing::from_hex;
using testing::in_metadata;
using testing::metadata_of;
using testing::read_key;
using testing::reply_of;
using testing::reply_with_reference;
using testing::to_hex;

// Leaves the uuid empty so that only the state's bytes appear in the expected hex.
MediaReference with_state(MediaReference::State state) { return MediaReference{"", std::move(state)}; }

MediaReference with_code(std::int32_t code) { return with_state(MediaError{ErrorCode{code}}); }

// Code 0 is left out of the Error body, but the member is still written as 1a 00, and it decodes
// back as Error CorruptMedia rather than no state.
TEST(MediaReference, EncodesTheStateMemberAlsoWhenEmpty) {
  struct Row {
    const char* name;
    MediaReference reference;
    const char* hex;
  };
  // 300 encodes as ac 02: its low seven bits 0x2c with the continuation bit give ac, and 300 >> 7
  // is 2. -1 is sign-extended to 64 bits, so it takes ten bytes. In the last row 640 is 80 05, 480
  // is e0 03, and 30.0f is the little-endian float 00 00 f0 41. content_type is 58 03 and
  // has_alpha_channel is 60 01. The 18-byte MediaInfo plus its two-byte header gives the Success
  // length of 14 hex.
  const Row rows[] = {
      {"empty uuid, no state", MediaReference{}, ""},
      {"uuid and Progress", MediaReference{"abc", Progress{}}, "0a 03 61 62 63 22 00"},
      {"Error with code 0", with_code(0), "1a 00"},
      {"Error with code 1", with_code(1), "1a 02 08 01"},
      {"Error with code 300", with_code(300), "1a 03 08 ac 02"},
      {"Error with code -1", with_code(-1), "1a 0b 08 ff ff ff ff ff ff ff ff ff 01"},
      {"Success with both fields absent", with_state(MediaReferenceInfo{}), "12 00"},
      {"Success with a default media_info", with_state(MediaReferenceInfo{MediaInfo{}, std::nullopt}), "12 02 0a 00"},
      {"Success with the example MediaInfo",
       with_state(MediaReferenceInfo{MediaInfo{.url = "a",
                                               .width = 640,
                                               .height = 480,
                                               .fps = 30.0f,
                                               .content_type = ContentType::Video,
                                               .has_alpha_channel = true},
                                     std::nullopt}),
       "12 14 0a 12 0a 01 61 10 80 05 18 e0 03 25 00 00 f0 41 58 03 60 01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::expect_body(row.reference, row.hex);
    // A reply carrying the value is decoded back, and the result must equal the original
    // reference.
    const auto decoded = testing::reencoded(reply_of(row.reference), reply_with_reference(row.hex));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(metadata_of(*decoded), row.reference);
  }
}

// Error codes decode as 32-bit values. 81 80 80 80 10 is 2^32 + 1, whose low 32 bits are 1, so it
// prints as InternalError. 7 and 300 have no name and print as numbers.
TEST(MediaReference, DecodesMergesReplacesAndPrints) {
  struct Row {
    const char* name;
    const char* hex;
    const char* printed;
  };
  // A different member replaces the held one, so a Success seen before Progress loses its
  // media_info once a new Success arrives. A repeated member merges into the held one: an Error
  // without a code keeps code 1, and two Success bodies combine their fields. The last row skips
  // 28 01 (field 5, varint), 32 00 (field 6, empty) and 3d with four bytes (field 7, fixed32).
  const Row rows[] = {
      {"empty body", "", R"(MediaReference { uuid: "", state: None })"},
      {"uuid and Progress", "0a 03 61 62 63 22 00",
       R"(MediaReference { uuid: "abc", state: Some(Progress(Progress)) })"},
      {"Error code 0", "1a 00",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: CorruptMedia })) })"},
      {"Error code 1", "1a 02 08 01",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: InternalError })) })"},
      {"Error code 300", "1a 03 08 ac 02",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: 300 })) })"},
      {"Error code -1", "1a 0b 08 ff ff ff ff ff ff ff ff ff 01",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: -1 })) })"},
      {"Error code 7", "1a 02 08 07", R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: 7 })) })"},
      {"Error code 2^32 + 1", "1a 06 08 81 80 80 80 10",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: InternalError })) })"},
      {"Success with both fields absent", "12 00",
       R"(MediaReference { uuid: "", state: Some(Success(MediaReferenceInfo { media_info: None, )"
       R"(thumbnail_info: None })) })"},
      {"a later member replaces Progress", "22 00 1a 02 08 01",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: InternalError })) })"},
      {"a second Error without a code keeps the first code", "1a 02 08 01 1a 00",
       R"(MediaReference { uuid: "", state: Some(Error(Error { error_code: InternalError })) })"},
      {"a second Success merges", "12 02 0a 00 12 02 12 00",
       R"(MediaReference { uuid: "", state: Some(Success(MediaReferenceInfo { media_info: Some(MediaInfo { url: "", )"
       R"(width: 0, height: 0, fps: 0.0, duration: 0.0, num_audio_channels: 0, codec: "", artist: "", title: "", )"
       R"(rotation: 0.0, content_type: Unknown, has_alpha_channel: false }), )"
       R"(thumbnail_info: Some(ThumbnailInfo { url: "" }) })) })"},
      {"a Success after Progress starts afresh", "12 02 0a 00 22 00 12 02 12 00",
       R"(MediaReference { uuid: "", state: Some(Success(MediaReferenceInfo { media_info: None, )"
       R"(thumbnail_info: Some(ThumbnailInfo { url: "" }) })) })"},
      {"second uuid replaces", "0a 01 61 0a 01 62", R"(MediaReference { uuid: "b", state: None })"},
      {"Progress body with fields", "22 02 08 01", R"(MediaReference { uuid: "", state: Some(Progress(Progress)) })"},
      {"fields 5 and above skipped", "28 01 32 00 3d 00 00 00 00", R"(MediaReference { uuid: "", state: None })"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto envelope = testing::decoded_reply(from_hex(reply_with_reference(row.hex)));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(debug::to_string(metadata_of(*envelope)), row.printed);
  }
}

// Calls merge_field directly with the key read from the row's bytes. Each failing member differs
// from the held one, so a merge that switched members before reading its whole body would show up
// as a changed state.
TEST(MediaReference, AFailedMemberLeavesTheHeldMemberInPlace) {
  struct Row {
    const char* name;
    MediaReference::State held;
    const char* hex;  // one state field of another member that fails
  };
  // 08 ff ff is a varint whose bytes all carry the continuation bit and then run out. 12 02 0a 05
  // is a Success whose media_info claims five bytes out of two.
  const Row rows[] = {
      {"Error whose code runs out", Progress{}, "1a 03 08 ff ff"},
      {"Success whose media_info runs past the end", MediaError{ErrorCode::InternalError}, "12 02 0a 05"},
      {"Progress past the end", MediaReferenceInfo{MediaInfo{.width = 1}, std::nullopt}, "22 05"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MediaReference reference = with_state(row.held);
    const auto bytes = from_hex(row.hex);
    wire::Input input(bytes);
    const auto key = read_key(input).value();
    EXPECT_FALSE(reference.merge_field(key.number, key.wire_type, input, wire::kRecursionLimit));
    EXPECT_EQ(reference, with_state(row.held));
  }
}

TEST(MediaReference, FailsWithTheDescriptionAndPairs) {
  const testing::Pairs state = {{"MediaReference", "state"}};
  struct Row {
    const char* name;
    const char* hex;
    DecodeError error;
  };
  // In 1a 01 08 the varint is cut right after its key, which reports invalid varint. In 1a 01 08
  // 01 the value byte lies outside the member's one-byte length, which is reported at state as
  // delimited length exceeded. 22 02 0d 00 holds a fixed32 field inside Progress with one of its
  // four bytes. 2a 05 is an unknown field 5 whose skipped body is missing.
  const Row rows[] = {
      {"uuid not UTF-8", "0a 02 c3 28",
       decode_error("invalid string value: data is not UTF-8 encoded", in_metadata({{"MediaReference", "uuid"}}))},
      {"uuid as varint", "08 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", in_metadata({{"MediaReference", "uuid"}}))},
      {"state member as varint", "18 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", in_metadata(state))},
      {"Success as fixed32", "15 00 00 00 00",
       decode_error("invalid wire type: ThirtyTwoBit (expected LengthDelimited)", in_metadata(state))},
      {"Progress past the end", "22 05", decode_error("buffer underflow", in_metadata(state))},
      {"bad key inside Progress", "22 01 00", decode_error("invalid tag value: 0", in_metadata(state))},
      {"bad skip inside Progress", "22 02 0d 00", decode_error("buffer underflow", in_metadata(state))},
      {"error_code as fixed32", "1a 05 0d 00 00 00 00",
       decode_error("invalid wire type: ThirtyTwoBit (expected Varint)",
                    in_metadata({{"Error", "error_code"}, state[0]}))},
      {"error_code cut", "1a 01 08", decode_error("invalid varint", in_metadata({{"Error", "error_code"}, state[0]}))},
      {"error_code read beyond the member", "1a 01 08 01",
       decode_error("delimited length exceeded", in_metadata(state))},
      {"bad key of the MediaReference", "07", decode_error("invalid wire type value: 7", in_metadata({}))},
      {"bad skip of the MediaReference", "2a 05", decode_error("buffer underflow", in_metadata({}))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::expect_reply_error(reply_with_reference(row.hex), row.error);
  }
}

// Codes 0 and 1 print their names; the other values here, including a negative one and the largest
// int32, print as decimal numbers.
TEST(ErrorCode, PrintsItsNameOrTheNumber) {
  struct Row {
    ErrorCode value;
    const char* printed;
  };
  const Row rows[] = {
      {ErrorCode::CorruptMedia, "CorruptMedia"},
      {ErrorCode::InternalError, "InternalError"},
      {ErrorCode{2}, "2"},
      {ErrorCode{-1}, "-1"},
      {ErrorCode{std::numeric_limits<std::int32_t>::max()}, "2147483647"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.printed);
    EXPECT_EQ(debug::to_string(row.value), row.printed);
  }
}

}  // namespace
}  // namespace media::common
