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

// The envelope's error: a reply that failed as a whole.
struct Error {
  std::string message;  // field 1

  // Reads one field; on an error of `message` the text is left empty and the
  // error gets the pair ("Error", "message"). Other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes `message` before `end` unless empty; returns its start.
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const Error&, const Error&) = default;
};

// Its body is read in error.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, Error&, MergeResult&);

// Debug form: `Error { message: "..." }`.
std::ostream& operator<<(std::ostream& out, const Error& error);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t Error::encoded_len() const { return wire::text_field_len(1, message); }

inline std::uint8_t* Error::encode_fields(std::uint8_t* end) const { return wire::write_text_field(end, 1, message); }

}  // namespace media::common
