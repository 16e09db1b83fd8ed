/*
 * Decodes, compares and prints Transformation messages. The six float fields, numbers 2 to 7, are
 * kept in parallel tables of names and member pointers, so merge_field picks one by index and
 * for_each_float walks all six at compile time for equality and printing. Field 1 appends to the
 * repeated effects messages, field 8 reads flip_mode as an int32, and any other number is skipped.
 */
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
constexpr std::string_view kFloatNames[] = {"position",    "rotation",     "insets_top",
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
  // The sequence runs over the count of names, so a name without a matching member fails to
  // compile at std::get.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(static_cast<std::uint32_t>(kFirstFloatNumber + I), kFloatNames[I], std::get<I>(kFloatMembers)), ...);
  }(std::make_index_sequence<std::size(kFloatNames)>{});
}

constexpr std::uint32_t kFlipModeNumber = 8;

}  // namespace

template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, Transformation&, MergeResult&);

MergeResult Transformation::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget) {
  // The floats first: most of a body.
  if (number >= kFirstFloatNumber && number < kFlipModeNumber) {
    // For example field 4 gives index 2, insets_top; the range check above keeps the index within
    // 0 to 5.
    const std::size_t index = number - kFirstFloatNumber;
    return in_field(wire::merge_float(wire_type, input, this->*kFloatPointers[index]), kName, kFloatNames[index]);
  }
  if (number == 1) {
    return in_field(wire::merge_repeated_message(wire_type, input, budget, effects), kName, "effects");
  }
  if (number == kFlipModeNumber) {
    return in_field(wire::merge_int32(wire_type, input, flip_mode), kName, "flip_mode");
  }
  return input.skip(number, wire_type, budget);
}

bool operator==(const Transformation& a, const Transformation& b) {
  bool same = a.effects == b.effects && a.flip_mode == b.flip_mode;
  for_each_float(
      [&](std::uint32_t, std::string_view, auto member) { same = same && wire::same_bits(a.*member, b.*member); });
  return same;
}

std::ostream& operator<<(std::ostream& out, const Transformation& transformation) {
  debug::MessageForm form(out, kName);
  // Fields print in field-number order: effects, the six floats, then flip_mode.
  form.field("effects", debug::list(transformation.effects));
  for_each_float([&](std::uint32_t, std::string_view name, auto member) {
    form.field(name, debug::float32(transformation.*member));
  });
  return form.field("flip_mode", transformation.flip_mode).finish();
}

}  // namespace media::common
