#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/media_error.hpp"
#include "media_common/media_reference_info.hpp"
#include "media_common/progress.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// One piece of media, named by its uuid, and the state of the work on it.
struct MediaReference {
  // The members of the oneof `state`, by their names on the wire.
  using Success = MediaReferenceInfo;  // field 2
  using Error = MediaError;            // 3
  using Progress = common::Progress;   // 4
  // The oneof `state`: no member, or exactly one.
  using State = std::variant<Success, Error, Progress>;
  // The field numbers of the members, in the order of State.
  static constexpr std::array<std::uint32_t, 3> kStateNumbers = {2, 3, 4};

  std::string uuid;            // field 1
  std::optional<State> state;  // 2, 3 or 4

  // Reads one field. A state member merges into the held one of the same
  // kind, else replaces it, but only once it has been read whole: a failed
  // read leaves the held member in place. Errors get the pair
  // ("MediaReference", "uuid" or "state"); other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes `uuid` unless empty and the state member, also with an empty body,
  // before `end`; returns their start.
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  friend bool operator==(const MediaReference&, const MediaReference&) = default;
};

// Its body is read in media_reference.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaReference&, MergeResult&);

// Debug form of a state member: `Success(...)`, `Error(...)` or `Progress(Progress)`.
std::ostream& operator<<(std::ostream& out, const MediaReference::State& state);

// Debug form: `MediaReference { uuid: "", state: None }`.
std::ostream& operator<<(std::ostream& out, const MediaReference& media_reference);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t MediaReference::encoded_len() const {
  return wire::text_field_len(1, uuid) + wire::oneof_field_len(state, kStateNumbers);
}

inline std::uint8_t* MediaReference::encode_fields(std::uint8_t* end) const {
  end = wire::write_oneof_field(end, state, kStateNumbers);
  return wire::write_text_field(end, 1, uuid);
}

}  // namespace media::common
