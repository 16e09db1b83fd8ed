#pragma once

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
extern template MergeResult wire::merge_body(wire::Input&, const std::uint8_t*, std::uint32_t, MediaReference&);

// Debug form of a state member: `Success(...)`, `Error(...)` or `Progress(Progress)`.
std::ostream& operator<<(std::ostream& out, const MediaReference::State& state);

// Debug form: `MediaReference { uuid: "", state: None }`.
std::ostream& operator<<(std::ostream& out, const MediaReference& media_reference);

}  // namespace media::common
