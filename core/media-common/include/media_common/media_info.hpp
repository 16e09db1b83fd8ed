#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "media_common/content_type.hpp"
#include "media_common/decode_error.hpp"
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
extern template MergeResult wire::merge_body(wire::Input&, const std::uint8_t*, std::uint32_t, MediaInfo&);

// Debug form: `MediaInfo { url: "a", width: 640, ..., content_type: Video, has_alpha_channel: true }`.
std::ostream& operator<<(std::ostream& out, const MediaInfo& media_info);

}  // namespace media::common
