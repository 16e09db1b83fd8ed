#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/error_code.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// The state of a piece of media whose work failed. Its debug form and the
// pair of its decoder name it "Error", as the envelope's Error is named.
struct MediaError {
  ErrorCode error_code = ErrorCode::CorruptMedia;  // field 1

  // Reads one field; errors of `error_code` get the pair ("Error",
  // "error_code"), other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes the fields of the body before `end`, nothing for CorruptMedia;
  // returns its start.
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const MediaError&, const MediaError&) = default;
};

// Its body is read in media_error.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaError&, MergeResult&);

// Debug form: `Error { error_code: InternalError }`.
std::ostream& operator<<(std::ostream& out, const MediaError& media_error);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t MediaError::encoded_len() const { return wire::enum_field_len(1, error_code); }

inline std::uint8_t* MediaError::encode_fields(std::uint8_t* end) const {
  return wire::write_enum_field(end, 1, error_code);
}

}  // namespace media::common
