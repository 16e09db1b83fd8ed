#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/transformation.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// What the manager asks the generator for: the url of a piece of media and
// an optional Transformation.
struct Request {
  std::string url;                               // field 1
  std::optional<Transformation> transformation;  // 2

  // Decodes a whole packet body, possibly empty, with the nesting budget 100.
  [[nodiscard]] static std::expected<Request, DecodeError> decode(std::span<const std::uint8_t> bytes);
  // Appends the encoding to `out`; cannot fail.
  void encode(std::vector<std::uint8_t>& out) const;

  // Reads one field; errors get the pair ("Request", "url" or "transformation").
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  [[nodiscard]] std::size_t encoded_len() const;
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const Request&, const Request&) = default;
};

// Debug form: `Request { url: "...", transformation: None }`.
std::ostream& operator<<(std::ostream& out, const Request& request);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t Request::encoded_len() const {
  return wire::text_field_len(1, url) + wire::optional_message_field_len(2, transformation);
}

inline std::uint8_t* Request::encode_fields(std::uint8_t* end) const {
  end = wire::write_optional_message_field(end, 2, transformation);
  return wire::write_text_field(end, 1, url);
}

}  // namespace media::common
