/*
 * Decodes, compares and prints MediaInfo. merge_field is called once per field by
 * wire::merge_body, instantiated here; each number 1 to 12 goes to a typed merge helper and
 * in_field tags any failure with the pair MediaInfo and the field name. A repeated scalar replaces
 * the earlier one, so the last value wins. Equality treats floats by their bits, so an identical
 * NaN is equal and -0.0 differs from 0.0.
 */
#include "media_common/media_info.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "MediaInfo";

}  // namespace

template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaInfo&, MergeResult&);

MergeResult MediaInfo::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                   std::uint32_t budget) {
  // Field numbers and wire types here must match the reference schema, or the differential tests
  // disagree.
  switch (number) {
    case 1:
      return in_field(wire::merge_text(wire_type, input, url), kName, "url");
    case 2:
      return in_field(wire::merge_uint32(wire_type, input, width), kName, "width");
    case 3:
      return in_field(wire::merge_uint32(wire_type, input, height), kName, "height");
    case 4:
      return in_field(wire::merge_float(wire_type, input, fps), kName, "fps");
    case 5:
      return in_field(wire::merge_float(wire_type, input, duration), kName, "duration");
    case 6:
      return in_field(wire::merge_uint32(wire_type, input, num_audio_channels), kName, "num_audio_channels");
    case 7:
      return in_field(wire::merge_text(wire_type, input, codec), kName, "codec");
    case 8:
      return in_field(wire::merge_text(wire_type, input, artist), kName, "artist");
    case 9:
      return in_field(wire::merge_text(wire_type, input, title), kName, "title");
    case 10:
      return in_field(wire::merge_float(wire_type, input, rotation), kName, "rotation");
    case 11:
      return in_field(wire::merge_enum(wire_type, input, content_type), kName, "content_type");
    case 12:
      return in_field(wire::merge_bool(wire_type, input, has_alpha_channel), kName, "has_alpha_channel");
    default:
      // Numbers 13 and above are skipped whatever their wire type, within the given budget.
      return input.skip(number, wire_type, budget);
  }
}

bool operator==(const MediaInfo& a, const MediaInfo& b) {
  // same_bits keeps decode checks exact: a plain == would call NaN unequal to itself and -0.0
  // equal to 0.0.
  return a.url == b.url && a.width == b.width && a.height == b.height && wire::same_bits(a.fps, b.fps) &&
         wire::same_bits(a.duration, b.duration) && a.num_audio_channels == b.num_audio_channels &&
         a.codec == b.codec && a.artist == b.artist && a.title == b.title && wire::same_bits(a.rotation, b.rotation) &&
         a.content_type == b.content_type && a.has_alpha_channel == b.has_alpha_channel;
}

std::ostream& operator<<(std::ostream& out, const MediaInfo& media_info) {
  // Fields print in field-number order; float32 gives forms such as 30.0, -0.0, NaN and -inf.
  return debug::MessageForm(out, kName)
      .field("url", debug::text(media_info.url))
      .field("width", media_info.width)
      .field("height", media_info.height)
      .field("fps", debug::float32(media_info.fps))
      .field("duration", debug::float32(media_info.duration))
      .field("num_audio_channels", media_info.num_audio_channels)
      .field("codec", debug::text(media_info.codec))
      .field("artist", debug::text(media_info.artist))
      .field("title", debug::text(media_info.title))
      .field("rotation", debug::float32(media_info.rotation))
      .field("content_type", media_info.content_type)
      .field("has_alpha_channel", debug::boolean(media_info.has_alpha_channel))
      .finish();
}

}  // namespace media::common
