/*
 * Checks MediaReferenceInfo, the value held by the Success member of a MediaReference. Its body
 * encoding writes each present optional field even when that field's own body is empty. Decoding a
 * whole reply merges repeated fields and skips unknown ones, and its debug form is what the tests
 * compare. The nesting budget is still large enough by the time media_info is read. Every decode
 * failure carries its description plus the message and field pairs that lead to it.
 */
#include "media_common/media_reference_info.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media_common/debug_form.hpp"
#include "media_common/error.hpp"
#include "media_common/response_envelope.hpp"
#include "media_common/wire/message.hpp"
#include "reply_test_bytes.hpp"

namespace media::common {
namespace {

using testing::decode_error;
using testing::from_hex;
using testing::in_success;
using testing::reply_with_success;
using testing::success_of;
using testing::to_hex;

// Presence decides what is written, not content: a default MediaInfo is still emitted as key 0a
// with length 00. Zero fields inside a body are left out.
TEST(MediaReferenceInfo, EncodesPresentFieldsAlsoWhenEmpty) {
  struct Row {
    const char* name;
    MediaReferenceInfo info;
    const char* hex;
  };
  // In the last row the media_info body 10 01 is field 2 as a varint (width 1). The thumbnail body
  // 0a 03 61 62 63 is url field 1 with its three bytes, wrapped as field 2 (key 12) of length 5.
  const Row rows[] = {
      {"both absent", MediaReferenceInfo{}, ""},
      {"default media_info", MediaReferenceInfo{MediaInfo{}, std::nullopt}, "0a 00"},
      {"thumbnail with an empty url", MediaReferenceInfo{std::nullopt, ThumbnailInfo{}}, "12 00"},
      {"both", MediaReferenceInfo{MediaInfo{.width = 1}, ThumbnailInfo{"abc"}}, "0a 02 10 01 12 05 0a 03 61 62 63"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::expect_body(row.info, row.hex);
  }
}

// ThumbnailInfo and Error each hold one string as field 1, so as field 2 of a message they must
// measure and write the same bytes. The empty, ASCII and two-byte UTF-8 texts cover a zero-length
// body, plain bytes and a multibyte character.
TEST(ThumbnailInfo, WritesTheSameBytesAsTheEnvelopesError) {
  for (const char* text : {"", "abc", "\xc3\xa9"}) {
    SCOPED_TRACE(text);
    const ThumbnailInfo thumbnail{text};
    const Error error{text};
    // The field length is measured once and sizes both written buffers, so matching bytes also
    // require matching lengths.
    const std::size_t len = wire::message_field_len(2, thumbnail);
    EXPECT_EQ(wire::message_field_len(2, error), len);
    EXPECT_EQ(testing::written(len, [&](std::uint8_t* end) { return wire::write_message_field(end, 2, thumbnail); }),
              testing::written(len, [&](std::uint8_t* end) { return wire::write_message_field(end, 2, error); }));
  }
}

// Each body is placed as the Success member of a full reply, decoded, and compared through its
// debug form.
TEST(MediaReferenceInfo, DecodesMergesSkipsAndPrints) {
  struct Row {
    const char* name;
    const char* hex;
    const char* printed;
  };
  // A repeated thumbnail merges into the held one: a second url replaces the first, and a
  // thumbnail with no url keeps "a". In the last row 18 01 is field 3 as a varint, the thumbnail
  // body 10 01 1a 00 holds fields 2 and 3 of a ThumbnailInfo, and 22 00 is an empty field 4. All
  // of these are skipped, leaving only an empty thumbnail.
  const Row rows[] = {
      {"both absent", "", "MediaReferenceInfo { media_info: None, thumbnail_info: None }"},
      {"empty thumbnail url", "12 00",
       R"(MediaReferenceInfo { media_info: None, thumbnail_info: Some(ThumbnailInfo { url: "" }) })"},
      {"default media_info", "0a 00",
       R"(MediaReferenceInfo { media_info: Some(MediaInfo { url: "", width: 0, height: 0, fps: 0.0, duration: 0.0, )"
       R"(num_audio_channels: 0, codec: "", artist: "", title: "", rotation: 0.0, content_type: Unknown, )"
       R"(has_alpha_channel: false }), thumbnail_info: None })"},
      {"second thumbnail url replaces", "12 03 0a 01 61 12 03 0a 01 62",
       R"(MediaReferenceInfo { media_info: None, thumbnail_info: Some(ThumbnailInfo { url: "b" }) })"},
      {"thumbnail with no url keeps it", "12 03 0a 01 61 12 00",
       R"(MediaReferenceInfo { media_info: None, thumbnail_info: Some(ThumbnailInfo { url: "a" }) })"},
      {"fields 3 and above, and 2 and above of a thumbnail, skipped", "18 01 12 04 10 01 1a 00 22 00",
       R"(MediaReferenceInfo { media_info: None, thumbnail_info: Some(ThumbnailInfo { url: "" }) })"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto envelope = testing::decoded_reply(from_hex(reply_with_success(row.hex)));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(debug::to_string(success_of(*envelope)), row.printed);
  }
}

// 100 is spent by the envelope, the Response, the MediaReference and the
// Success member before the fields of a MediaInfo are read with 96.
TEST(MediaReferenceInfo, NestingBudgetReachesTheMediaInfo) {
  // Builds `depth` start-group keys 6b, each closed by an end-group 6c, inside a length-delimited
  // field 1 (key 0a). Every level of nesting is therefore spent inside media_info.
  const auto groups = [](int depth) {
    std::string hex;
    for (int i = 0; i < depth; ++i) {
      hex += " 6b";  // start group of the undeclared field 13
    }
    for (int i = 0; i < depth; ++i) {
      hex += " 6c";
    }
    return reply_with_success(testing::nested(0x0a, hex));
  };
  EXPECT_TRUE(ResponseEnvelope::decode(from_hex(groups(96))));
  testing::expect_reply_error(
      groups(97), decode_error("recursion limit reached", in_success({{"MediaReferenceInfo", "media_info"}})));
}

// Pairs are listed innermost first, and in_success adds the levels above the Success member. An
// empty list puts the failure on the MediaReferenceInfo's own key.
TEST(MediaReferenceInfo, FailsWithTheDescriptionAndPairs) {
  const testing::Pairs media_info = {{"MediaReferenceInfo", "media_info"}};
  const testing::Pairs thumbnail_info = {{"MediaReferenceInfo", "thumbnail_info"}};
  struct Row {
    const char* name;
    const char* hex;
    DecodeError error;
  };
  // When all input ends, the error is a buffer underflow at the field that hit the end. When a
  // length-delimited bound is crossed with input still after it, the error is delimited length
  // exceeded at the enclosing field. For example, 0a 02 gives media_info two bytes, but the fps
  // key 25 wants four more. 6d is field 13 as fixed32, skipped with one byte left. c3 28 is not a
  // valid UTF-8 pair. 1c ends a group that never started.
  const Row rows[] = {
      {"fps cut at the end of the input", "0a 03 25 00 00",
       decode_error("buffer underflow", in_success({{"MediaInfo", "fps"}, media_info[0]}))},
      {"float read beyond the media_info body", "0a 02 25 00 00 00 00",
       decode_error("delimited length exceeded", in_success(media_info))},
      {"media_info as varint", "08 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", in_success(media_info))},
      {"media_info past the end", "0a 05 00", decode_error("buffer underflow", in_success(media_info))},
      {"bad key inside media_info", "0a 01 00", decode_error("invalid tag value: 0", in_success(media_info))},
      {"bad skip inside media_info", "0a 02 6d 00", decode_error("buffer underflow", in_success(media_info))},
      {"thumbnail url not UTF-8", "12 04 0a 02 c3 28",
       decode_error("invalid string value: data is not UTF-8 encoded",
                    in_success({{"ThumbnailInfo", "url"}, thumbnail_info[0]}))},
      {"thumbnail url as fixed32", "12 05 0d 00 00 00 00",
       decode_error("invalid wire type: ThirtyTwoBit (expected LengthDelimited)",
                    in_success({{"ThumbnailInfo", "url"}, thumbnail_info[0]}))},
      {"thumbnail_info as varint", "10 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", in_success(thumbnail_info))},
      {"bad key inside thumbnail_info", "12 01 07",
       decode_error("invalid wire type value: 7", in_success(thumbnail_info))},
      {"bad key of the MediaReferenceInfo", "00", decode_error("invalid tag value: 0", in_success({}))},
      {"bad skip of the MediaReferenceInfo", "1c", decode_error("unexpected end group tag", in_success({}))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::expect_reply_error(reply_with_success(row.hex), row.error);
  }
}

}  // namespace
}  // namespace media::common
