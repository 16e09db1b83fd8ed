/*
 * Tests MediaInfo: its body bytes, decoding inside a full reply, printing, bit equality and
 * per-field error pairs. Decoding rows wrap a body through reply helpers so it sits as the
 * media_info of a Success member in the reply's metadata, and errors must name that whole path.
 */
#include "media_common/media_info.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "media_common/debug_form.hpp"
#include "media_common/response_envelope.hpp"
#include "reply_test_bytes.hpp"

namespace media::common {
namespace {

using testing::decode_error;
using testing::in_success;
using testing::reply_of;
using testing::reply_with_media_info;
using testing::success_of;
using testing::to_hex;

// Built from bits so its payload is fixed; it encodes little-endian as 00 00 c0 7f.
const float kQuietNan = std::bit_cast<float>(0x7fc0'0000u);

// The example of the wire format: six fields set.
MediaInfo example() {
  // Bytes: 0a 01 61 url, 10 80 05 width 640 (0 + 5 x 128), 18 e0 03 height 480 (96 + 3 x 128), 25
  // then 30.0f little-endian, 58 03 content_type, 60 01 alpha.
  return MediaInfo{.url = "a",
                   .width = 640,
                   .height = 480,
                   .fps = 30.0f,
                   .content_type = ContentType::Video,
                   .has_alpha_channel = true};
}

MediaInfo all_fields() {
  return MediaInfo{"a", 640, 480, 30.0f, 12.5f, 2, "h264", "Ann", "T", 90.0f, ContentType::Video, true};
}
// Same order as example's bytes with the other six fields between, such as 2d 00 00 48 41 for a
// duration of 12.5 and 30 02 for two channels.
constexpr char kAllFieldsHex[] =
    "0a 01 61 10 80 05 18 e0 03 25 00 00 f0 41 2d 00 00 48 41 30 02 3a 04 68 32 36 34 42 03 41 6e 6e 4a 01 54 "
    "55 00 00 b4 42 58 03 60 01";

// A MediaInfo as the media_info of the Success member of a reply's metadata.
ResponseEnvelope reply_with(const MediaInfo& media_info) {
  return reply_of(MediaReference{"", MediaReferenceInfo{media_info, std::nullopt}});
}

TEST(MediaInfo, EncodesFieldsInOrderWithDefaultsLeftOut) {
  struct Row {
    const char* name;
    MediaInfo media_info;
    std::string hex;
  };
  // A negative int32 enum is sign-extended to 64 bits, so -1 takes ten varint bytes; uint32 max
  // takes five.
  const Row rows[] = {
      {"defaults", MediaInfo{}, ""},
      {"example", example(), "0a 01 61 10 80 05 18 e0 03 25 00 00 f0 41 58 03 60 01"},
      {"all twelve fields", all_fields(), kAllFieldsHex},
      {"-0.0 left out", MediaInfo{.fps = -0.0f, .duration = 0.0f, .rotation = -0.0f}, ""},
      {"NaN written", MediaInfo{.fps = kQuietNan}, "25 00 00 c0 7f"},
      {"infinity written", MediaInfo{.rotation = std::numeric_limits<float>::infinity()}, "55 00 00 80 7f"},
      {"content_type without a name", MediaInfo{.content_type = ContentType{4}}, "58 04"},
      {"negative content_type takes ten bytes", MediaInfo{.content_type = ContentType{-1}},
       "58 ff ff ff ff ff ff ff ff ff 01"},
      {"uint32 max", MediaInfo{.num_audio_channels = 0xffff'ffff}, "30 ff ff ff ff 0f"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Checks the body bytes alone; the decoded reply is then compared below.
    testing::expect_body(row.media_info, row.hex);

    // The whole reply reads back the same MediaInfo, -0.0 as 0.0.
    const auto decoded = testing::reencoded(reply_with(row.media_info), reply_with_media_info(row.hex));
    ASSERT_TRUE(decoded);
    MediaInfo canonical = row.media_info;
    // x == 0.0f holds for -0.0 too, so both zeros become +0.0, while NaN fails the test and keeps
    // its bits.
    for (float* value : {&canonical.fps, &canonical.duration, &canonical.rotation}) {
      *value = *value == 0.0f ? 0.0f : *value;
    }
    EXPECT_EQ(success_of(*decoded).media_info, canonical);
  }
}

TEST(MediaInfo, DecodesWithReplacingFieldsAndMergingFrames) {
  struct Row {
    const char* name;
    std::string info_hex;  // a MediaReferenceInfo body
    MediaInfo media_info;
  };
  // Tag 0a and length 0x12 (18) wrap the example body as media_info.
  const std::string example_hex = "0a 12 0a 01 61 10 80 05 18 e0 03 25 00 00 f0 41 58 03 60 01";
  // Varint fields are cut to 32 bits: width 2^32 + 5 reads as 5, content_type 2^32 - 1 as -1, and
  // any nonzero bool as true.
  const Row rows[] = {
      {"present with defaults", "0a 00", MediaInfo{}},
      {"example", example_hex, example()},
      {"all twelve fields", testing::nested(0x0a, kAllFieldsHex), all_fields()},
      {"has_alpha_channel 2", "0a 02 60 02", MediaInfo{.has_alpha_channel = true}},
      {"has_alpha_channel 2^32", "0a 06 60 80 80 80 80 10", MediaInfo{.has_alpha_channel = true}},
      {"has_alpha_channel 0 after 1", "0a 04 60 01 60 00", MediaInfo{}},
      {"width 2^32 + 5", "0a 06 10 85 80 80 80 10", MediaInfo{.width = 5}},
      {"content_type 2^32 - 1", "0a 06 58 ff ff ff ff 0f", MediaInfo{.content_type = ContentType{-1}}},
      {"content_type -2", "0a 0b 58 fe ff ff ff ff ff ff ff ff 01", MediaInfo{.content_type = ContentType{-2}}},
      {"NaN and -0.0 keep their bits", "0a 0a 25 00 00 c0 7f 2d 00 00 00 80",
       MediaInfo{.fps = kQuietNan, .duration = -0.0f}},
      {"second url replaces", "0a 06 0a 01 61 0a 01 62", MediaInfo{.url = "b"}},
      {"second fps replaces", "0a 0a 25 00 00 80 3f 25 00 00 00 40", MediaInfo{.fps = 2.0f}},
      {"two media_info frames merge", "0a 02 10 01 0a 02 18 02", MediaInfo{.width = 1, .height = 2}},
      {"fields 13 and above skipped", "0a 0a 68 01 75 00 00 00 00 7a 01 00", MediaInfo{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // reply_with_success wraps a MediaReferenceInfo body into a full reply before decoding.
    const auto envelope = testing::decoded_reply(testing::from_hex(testing::reply_with_success(row.info_hex)));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(success_of(*envelope).media_info, row.media_info);
  }
}

TEST(MediaInfo, Prints) {
  struct Row {
    const char* name;
    MediaInfo media_info;
    const char* printed;
  };
  // Floats always show a decimal part, and the title's quote and newline print escaped.
  const Row rows[] = {
      {"example", example(),
       R"(MediaInfo { url: "a", width: 640, height: 480, fps: 30.0, duration: 0.0, num_audio_channels: 0, )"
       R"(codec: "", artist: "", title: "", rotation: 0.0, content_type: Video, has_alpha_channel: true })"},
      {"all twelve fields", all_fields(),
       R"(MediaInfo { url: "a", width: 640, height: 480, fps: 30.0, duration: 12.5, num_audio_channels: 2, )"
       R"(codec: "h264", artist: "Ann", title: "T", rotation: 90.0, content_type: Video, has_alpha_channel: true })"},
      {"NaN, -0.0, inf, unsigned max, negative enum",
       MediaInfo{.width = 0xffff'ffff,
                 .fps = kQuietNan,
                 .duration = -0.0f,
                 .title = "\"\n",
                 .rotation = -std::numeric_limits<float>::infinity(),
                 .content_type = ContentType{-1}},
       R"(MediaInfo { url: "", width: 4294967295, height: 0, fps: NaN, duration: -0.0, num_audio_channels: 0, )"
       R"(codec: "", artist: "", title: "\"\n", rotation: -inf, content_type: -1, has_alpha_channel: false })"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(debug::to_string(row.media_info), row.printed);
  }
}

TEST(MediaInfo, FloatsCompareByTheirBits) {
  EXPECT_EQ(MediaInfo{.fps = kQuietNan}, MediaInfo{.fps = kQuietNan});
  // Both are NaN, but one payload bit differs, so bit equality tells them apart.
  EXPECT_NE(MediaInfo{.fps = kQuietNan}, MediaInfo{.fps = std::bit_cast<float>(0x7fc0'0001u)});
  EXPECT_NE(MediaInfo{.rotation = -0.0f}, MediaInfo{.rotation = 0.0f});
}

TEST(MediaInfo, EveryFieldFailsWithItsOwnPair) {
  struct Row {
    const char* field;
    std::string hex;  // a MediaInfo body
    std::string description;
  };
  const std::string not_length_delimited = "invalid wire type: Varint (expected LengthDelimited)";
  const std::string not_varint = "invalid wire type: ThirtyTwoBit (expected Varint)";
  const std::string not_fixed32 = "invalid wire type: Varint (expected ThirtyTwoBit)";
  // Each tag byte is number x 8 plus wire type, so 08 is field 1 as varint where url needs
  // length-delimited; later rows break the payload instead.
  const Row rows[] = {
      {"url", "08 01", not_length_delimited},
      {"width", "15 00 00 00 00", not_varint},
      {"height", "1d 00 00 00 00", not_varint},
      {"fps", "20 01", not_fixed32},
      {"duration", "28 01", not_fixed32},
      {"num_audio_channels", "35 00 00 00 00", not_varint},
      {"codec", "38 01", not_length_delimited},
      {"artist", "40 01", not_length_delimited},
      {"title", "48 01", not_length_delimited},
      {"rotation", "50 01", not_fixed32},
      {"content_type", "5a 00", "invalid wire type: LengthDelimited (expected Varint)"},
      {"has_alpha_channel", "61 00 00 00 00 00 00 00 00", "invalid wire type: SixtyFourBit (expected Varint)"},
      {"url", "0a 02 c3 28", "invalid string value: data is not UTF-8 encoded"},
      {"title", "4a 05 61", "buffer underflow"},
      {"fps", "25 00 00", "buffer underflow"},
      {"width", "10 80", "invalid varint"},
      {"content_type", "58 ff ff ff ff ff ff ff ff ff 02", "invalid varint"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.field) + ": " + row.hex);
    // The error's path runs from the MediaInfo field up through MediaReferenceInfo.media_info,
    // inside the Success member.
    testing::expect_reply_error(
        reply_with_media_info(row.hex),
        decode_error(row.description, in_success({{"MediaInfo", row.field}, {"MediaReferenceInfo", "media_info"}})));
  }
}

TEST(ContentType, PrintsItsNameOrTheNumber) {
  struct Row {
    ContentType value;
    const char* printed;
  };
  // Unnamed values print as their number, down to int32 min.
  const Row rows[] = {
      {ContentType::Unknown, "Unknown"},
      {ContentType::Audio, "Audio"},
      {ContentType::Image, "Image"},
      {ContentType::Video, "Video"},
      {ContentType{4}, "4"},
      {ContentType{-1}, "-1"},
      {ContentType{std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.printed);
    EXPECT_EQ(debug::to_string(row.value), row.printed);
  }
}

}  // namespace
}  // namespace media::common
