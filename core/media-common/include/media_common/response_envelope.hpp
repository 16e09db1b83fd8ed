#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/error.hpp"
#include "media_common/response.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// What the generator sends back for a request: a Response or an Error.
struct ResponseEnvelope {
  // The oneof `result`: its member Response (field 1) or Error (field 2).
  using Result = std::variant<Response, Error>;
  // The field numbers of the members, in the order of Result.
  static constexpr std::array<std::uint32_t, 2> kResultNumbers = {1, 2};

  std::optional<Result> result;  // 1 or 2

  // Decodes a whole packet body, possibly empty, with the nesting budget 100.
  [[nodiscard]] static std::expected<ResponseEnvelope, DecodeError> decode(std::span<const std::uint8_t> bytes);
  // Appends the encoding to `out`: nothing without a result, else the member,
  // also with an empty body. Cannot fail.
  void encode(std::vector<std::uint8_t>& out) const;

  // Reads one field. A member merges into the held one of the same kind,
  // else replaces it, but only once it has been read whole: a failed read
  // leaves the held member in place. Errors get the pair
  // ("ResponseEnvelope", "result"); other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  [[nodiscard]] std::size_t encoded_len() const;
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const ResponseEnvelope&, const ResponseEnvelope&) = default;
};

// Debug form of the member: `Response(Response { ... })` or `Error(Error { ... })`.
std::ostream& operator<<(std::ostream& out, const ResponseEnvelope::Result& result);

// Debug form: `ResponseEnvelope { result: Some(Response(...)) }`, or with `None`.
std::ostream& operator<<(std::ostream& out, const ResponseEnvelope& envelope);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t ResponseEnvelope::encoded_len() const { return wire::oneof_field_len(result, kResultNumbers); }

inline std::uint8_t* ResponseEnvelope::encode_fields(std::uint8_t* end) const {
  return wire::write_oneof_field(end, result, kResultNumbers);
}

}  // namespace media::common
