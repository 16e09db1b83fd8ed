#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/media_info.hpp"
#include "media_common/thumbnail_info.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// The state of a piece of media whose work has finished: what is known of
// it and of its thumbnail.
struct MediaReferenceInfo {
  std::optional<MediaInfo> media_info;          // field 1
  std::optional<ThumbnailInfo> thumbnail_info;  // 2

  // Reads one field; errors get the pair ("MediaReferenceInfo", "media_info"
  // or "thumbnail_info"), other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes the present fields before `end`, also those whose own fields are
  // all default; returns their start.
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const MediaReferenceInfo&, const MediaReferenceInfo&) = default;
};

// Its body is read in media_reference_info.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaReferenceInfo&,
                                      MergeResult&);

// Debug form: `MediaReferenceInfo { media_info: None, thumbnail_info: Some(ThumbnailInfo { url: "" }) }`.
std::ostream& operator<<(std::ostream& out, const MediaReferenceInfo& info);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t MediaReferenceInfo::encoded_len() const {
  return wire::optional_message_field_len(1, media_info) + wire::optional_message_field_len(2, thumbnail_info);
}

inline std::uint8_t* MediaReferenceInfo::encode_fields(std::uint8_t* end) const {
  end = wire::write_optional_message_field(end, 2, thumbnail_info);
  return wire::write_optional_message_field(end, 1, media_info);
}

}  // namespace media::common
