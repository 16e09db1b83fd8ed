#include "media_common/transformation.hpp"

#include <ostream>
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "Transformation";

// The six floats, fields 2 to 7 in this order.
constexpr std::uint32_t kFirstFloatNumber = 2;
constexpr std::string_view kFloatNames[] = {"position",   "rotation",     "insets_top",
                                            "insets_left", "insets_right", "insets_bottom"};
constexpr std::tuple kFloatMembers = {
    &Transformation::position,    &Transformation::rotation,     &Transformation::insets_top,
    &Transformation::insets_left, &Transformation::insets_right, &Transformation::insets_bottom,
};

// The same members, for a look-up by field number.
constexpr auto kFloatPointers = std::apply([](auto... members) { return std::array{members...}; }, kFloatMembers);

// Calls visit(number, name, member) for each float, unrolled at compile time.
template <class Visit>
void for_each_float(Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(static_cast<std::uint32_t>(kFirstFloatNumber + I), kFloatNames[I], std::get<I>(kFloatMembers)), ...);
  }(std::make_index_sequence<std::size(kFloatNames)>{});
}

// The same from the last float to the first, for the writer.
template <class Visit>
void for_each_float_backwards(Visit&& visit) {
  constexpr std::size_t kLast = std::size(kFloatNames) - 1;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(static_cast<std::uint32_t>(kFirstFloatNumber + kLast - I), kFloatNames[kLast - I],
           std::get<kLast - I>(kFloatMembers)),
     ...);
  }(std::make_index_sequence<std::size(kFloatNames)>{});
}

constexpr std::uint32_t kFlipModeNumber = 8;

}  // namespace

template MergeResult wire::merge_body(wire::Input&, const std::uint8_t*, std::uint32_t, Transformation&);

MergeResult Transformation::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget) {
  if (number == 1) {
    return in_field(wire::merge_repeated_message(wire_type, input, budget, effects), kName, "effects");
  }
  if (number >= kFirstFloatNumber && number < kFlipModeNumber) {
    const std::size_t index = number - kFirstFloatNumber;
    return in_field(wire::merge_float(wire_type, input, this->*kFloatPointers[index]), kName, kFloatNames[index]);
  }
  if (number == kFlipModeNumber) {
    return in_field(wire::merge_int32(wire_type, input, flip_mode), kName, "flip_mode");
  }
  return input.skip(number, wire_type, budget);
}

std::size_t Transformation::encoded_len() const {
  std::size_t len = wire::repeated_message_field_len(1, effects);
  for_each_float([&](std::uint32_t number, std::string_view, auto member) {
    len += wire::float_field_len(number, this->*member);
  });
  return len + wire::int32_field_len(kFlipModeNumber, flip_mode);
}

std::uint8_t* Transformation::encode_fields(std::uint8_t* end) const {
  end = wire::write_int32_field(end, kFlipModeNumber, flip_mode);
  for_each_float_backwards([&](std::uint32_t number, std::string_view, auto member) {
    end = wire::write_float_field(end, number, this->*member);
  });
  return wire::write_repeated_message_field(end, 1, effects);
}

bool operator==(const Transformation& a, const Transformation& b) {
  bool same = a.effects == b.effects && a.flip_mode == b.flip_mode;
  for_each_float([&](std::uint32_t, std::string_view, auto member) { same = same && wire::same_bits(a.*member, b.*member); });
  return same;
}

std::ostream& operator<<(std::ostream& out, const Transformation& transformation) {
  debug::MessageForm form(out, kName);
  form.field("effects", debug::list(transformation.effects));
  for_each_float([&](std::uint32_t, std::string_view name, auto member) {
    form.field(name, debug::float32(transformation.*member));
  });
  return form.field("flip_mode", transformation.flip_mode).finish();
}

}  // namespace media::common
