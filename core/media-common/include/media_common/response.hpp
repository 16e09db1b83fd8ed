#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/media_reference.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// The generator's answer to a request: a media reference and a snapshot.
struct Response {
  std::optional<MediaReference> metadata;  // field 1
  std::vector<std::uint8_t> snapshot;      // 2

  // Reads one field; a later `snapshot` replaces the bytes. Errors get the
  // pair ("Response", "metadata" or "snapshot"); other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes `metadata` when present and `snapshot` unless empty before `end`;
  // returns their start.
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const Response&, const Response&) = default;
};

// Its body is read in response.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, Response&, MergeResult&);

// Debug form: `Response { metadata: Some(MediaReference { ... }), snapshot: [1, 2] }`.
std::ostream& operator<<(std::ostream& out, const Response& response);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t Response::encoded_len() const {
  return wire::optional_message_field_len(1, metadata) + wire::bytes_field_len(2, snapshot);
}

inline std::uint8_t* Response::encode_fields(std::uint8_t* end) const {
  end = wire::write_bytes_field(end, 2, snapshot);
  return wire::write_optional_message_field(end, 1, metadata);
}

}  // namespace media::common
