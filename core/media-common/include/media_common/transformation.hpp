#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/effect.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {

// How the media of a Request is to be shown: effects, six floats without unit
// and a flip mode.
struct Transformation {
  std::vector<Effect> effects;  // field 1
  float position = 0.0f;        // 2
  float rotation = 0.0f;        // 3
  float insets_top = 0.0f;      // 4
  float insets_left = 0.0f;     // 5
  float insets_right = 0.0f;    // 6
  float insets_bottom = 0.0f;   // 7
  std::int32_t flip_mode = 0;   // 8

  // Reads one field of a Transformation body; errors of fields 1 to 8 get
  // the pair ("Transformation", field name), other numbers are skipped.
  [[nodiscard]] MergeResult merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget);
  // The body length: what encode_fields writes.
  [[nodiscard]] std::size_t encoded_len() const;
  // Writes the fields of the body before `end`, each left out at its default;
  // returns its start (see wire::EncodableMessage).
  std::uint8_t* encode_fields(std::uint8_t* end) const;

  // Floats compare by their bits.
  friend bool operator==(const Transformation& a, const Transformation& b);
};

// Its body is read in transformation.cpp (see wire::merge_body).
extern template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, Transformation&, MergeResult&);

// Debug form: `Transformation { effects: [Effect], position: 1.0, ..., flip_mode: -1 }`.
std::ostream& operator<<(std::ostream& out, const Transformation& transformation);

// The encoding is inline, so that a top-level encode inlines the whole tree.

inline std::size_t Transformation::encoded_len() const {
  return wire::repeated_message_field_len(1, effects) + wire::float_field_len(2, position) +
         wire::float_field_len(3, rotation) + wire::float_field_len(4, insets_top) +
         wire::float_field_len(5, insets_left) + wire::float_field_len(6, insets_right) +
         wire::float_field_len(7, insets_bottom) + wire::int32_field_len(8, flip_mode);
}

inline std::uint8_t* Transformation::encode_fields(std::uint8_t* end) const {
  end = wire::write_int32_field(end, 8, flip_mode);
  end = wire::write_float_field(end, 7, insets_bottom);
  end = wire::write_float_field(end, 6, insets_right);
  end = wire::write_float_field(end, 5, insets_left);
  end = wire::write_float_field(end, 4, insets_top);
  end = wire::write_float_field(end, 3, rotation);
  end = wire::write_float_field(end, 2, position);
  return wire::write_repeated_message_field(end, 1, effects);
}

}  // namespace media::common
