#include "media_common/transformation.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "Transformation";

// The six floats, fields 2 to 7 in this order.
struct FloatField {
  std::string_view name;
  float Transformation::*member;
};
constexpr std::uint32_t kFirstFloatNumber = 2;
constexpr FloatField kFloatFields[] = {
    {"position", &Transformation::position},         {"rotation", &Transformation::rotation},
    {"insets_top", &Transformation::insets_top},     {"insets_left", &Transformation::insets_left},
    {"insets_right", &Transformation::insets_right}, {"insets_bottom", &Transformation::insets_bottom},
};
constexpr std::uint32_t kFlipModeNumber = 8;

}  // namespace

MergeResult Transformation::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget) {
  if (number == 1) {
    return in_field(wire::merge_repeated_message(wire_type, input, budget, effects), kName, "effects");
  }
  if (number >= kFirstFloatNumber && number < kFlipModeNumber) {
    const FloatField& field = kFloatFields[number - kFirstFloatNumber];
    return in_field(wire::merge_float(wire_type, input, this->*field.member), kName, field.name);
  }
  if (number == kFlipModeNumber) {
    return in_field(wire::merge_int32(wire_type, input, flip_mode), kName, "flip_mode");
  }
  return input.skip(number, wire_type, budget);
}

std::size_t Transformation::encoded_len() const {
  std::size_t len = wire::repeated_message_field_len(1, effects);
  std::uint32_t number = kFirstFloatNumber;
  for (const FloatField& field : kFloatFields) {
    len += wire::float_field_len(number++, this->*field.member);
  }
  return len + wire::int32_field_len(kFlipModeNumber, flip_mode);
}

void Transformation::encode_fields(std::vector<std::uint8_t>& out) const {
  wire::encode_repeated_message_field(out, 1, effects);
  std::uint32_t number = kFirstFloatNumber;
  for (const FloatField& field : kFloatFields) {
    wire::encode_float_field(out, number++, this->*field.member);
  }
  wire::encode_int32_field(out, kFlipModeNumber, flip_mode);
}

bool operator==(const Transformation& a, const Transformation& b) {
  for (const FloatField& field : kFloatFields) {
    if (!wire::same_bits(a.*field.member, b.*field.member)) {
      return false;
    }
  }
  return a.effects == b.effects && a.flip_mode == b.flip_mode;
}

std::ostream& operator<<(std::ostream& out, const Transformation& transformation) {
  debug::MessageForm form(out, kName);
  form.field("effects", debug::list(transformation.effects));
  for (const FloatField& field : kFloatFields) {
    form.field(field.name, debug::float32(transformation.*field.member));
  }
  return form.field("flip_mode", transformation.flip_mode).finish();
}

}  // namespace media::common
