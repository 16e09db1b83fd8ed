#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "media_common/content_type.hpp"
#include "media_common/decode_error.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// What is known of a piece of media. The floats carry no unit and pass
// through unchanged. Every field has an initializer, so that a designated
// initializer may leave any of them out.
struct MediaInfo {
  std::string url{};                                // field 1
  std::uint32_t width = 0;                          // 2
  std::uint32_t height = 0;                         // 3
  float fps = 0.0f;                                 // 4
  float duration = 0.0f;                            // 5
  std::uint32_t num_audio_channels = 0;             // 6
  std::string codec{};                              // 7
  std::string artist{};                             // 8
  std::string title{};                              // 9
  float rotation = 0.0f;                            // 10
  ContentType content_type = ContentType::Unknown;  // 11
  bool has_alpha_channel = false;                   // 12

  // Reads one field of a MediaInfo body; errors of fields 1 to 12 get the
  // pair ("MediaInfo", field name), other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes the fields of the body before `end`, each left out at its default;
  // returns its start (see wire::EncodableMessage).
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  // Floats compare by their bits.
  friend bool operator==(const MediaInfo& a, const MediaInfo& b);
};

// Its body is read in media_info.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaInfo&, MergeResult&);

// Debug form: `MediaInfo { url: "a", width: 640, ..., content_type: Video, has_alpha_channel: true }`.
std::ostream& operator<<(std::ostream& out, const MediaInfo& media_info);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t MediaInfo::encoded_len() const {
  return wire::text_field_len(1, url) + wire::uint32_field_len(2, width) + wire::uint32_field_len(3, height) +
         wire::float_field_len(4, fps) + wire::float_field_len(5, duration) +
         wire::uint32_field_len(6, num_audio_channels) + wire::text_field_len(7, codec) +
         wire::text_field_len(8, artist) + wire::text_field_len(9, title) + wire::float_field_len(10, rotation) +
         wire::enum_field_len(11, content_type) + wire::bool_field_len(12, has_alpha_channel);
}

inline std::uint8_t* MediaInfo::encode_fields(std::uint8_t* end) const {
  end = wire::write_bool_field(end, 12, has_alpha_channel);
  end = wire::write_enum_field(end, 11, content_type);
  end = wire::write_float_field(end, 10, rotation);
  end = wire::write_text_field(end, 9, title);
  end = wire::write_text_field(end, 8, artist);
  end = wire::write_text_field(end, 7, codec);
  end = wire::write_uint32_field(end, 6, num_audio_channels);
  end = wire::write_float_field(end, 5, duration);
  end = wire::write_float_field(end, 4, fps);
  end = wire::write_uint32_field(end, 3, height);
  end = wire::write_uint32_field(end, 2, width);
  return wire::write_text_field(end, 1, url);
}

}  // namespace media::common
