#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// Where the thumbnail of a piece of media is.
struct ThumbnailInfo {
  std::string url;  // field 1

  // Reads one field of a ThumbnailInfo body; errors of `url` get the pair
  // ("ThumbnailInfo", "url"), other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes the fields of the body before `end`, each left out at its default;
  // returns its start (see wire::EncodableMessage).
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const ThumbnailInfo&, const ThumbnailInfo&) = default;
};

// Its body is read in thumbnail_info.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, ThumbnailInfo&, MergeResult&);

// Debug form: `ThumbnailInfo { url: "..." }`.
std::ostream& operator<<(std::ostream& out, const ThumbnailInfo& thumbnail_info);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t ThumbnailInfo::encoded_len() const { return wire::text_field_len(1, url); }

inline std::uint8_t* ThumbnailInfo::encode_fields(std::uint8_t* end) const {
  return wire::write_text_field(end, 1, url);
}

}  // namespace media::common
