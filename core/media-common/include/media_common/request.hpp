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
#include "media_common/wire/input.hpp"

namespace media::common {

// What the manager asks the generator for: the url of a piece of media and
// an optional Transformation.
struct Request {
  std::string url;                                // field 1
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

}  // namespace media::common
