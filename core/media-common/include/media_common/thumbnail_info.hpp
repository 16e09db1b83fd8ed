#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/wire/input.hpp"

namespace media::common {

// Where the thumbnail of a piece of media is.
struct ThumbnailInfo {
  std::string url;  // field 1

  // Reads one field of a ThumbnailInfo body; errors of `url` get the pair
  // ("ThumbnailInfo", "url"), other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields appends.
  [[nodiscard]] std::size_t encoded_len() const;
  // Appends the fields of the body, each left out at its default.
  void encode_fields(std::vector<std::uint8_t>& out) const;

  friend bool operator==(const ThumbnailInfo&, const ThumbnailInfo&) = default;
};

// Debug form: `ThumbnailInfo { url: "..." }`.
std::ostream& operator<<(std::ostream& out, const ThumbnailInfo& thumbnail_info);

}  // namespace media::common
