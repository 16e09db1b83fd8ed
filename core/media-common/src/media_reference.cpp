/*
 * Decodes and prints MediaReference. Field 1 is uuid; fields 2, 3 and 4 select the Success, Error
 * or Progress member of the state oneof through merge_oneof_member, and all three report failures
 * under the name state. Other numbers are skipped. Printing writes the uuid and, when present, the
 * chosen member by its name from kStateNames.
 */
#include "media_common/media_reference.hpp"

#include <array>
#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "MediaReference";

// The names of the state members, in the order of State.
constexpr std::array<std::string_view, 3> kStateNames = {"Success", "Error", "Progress"};

}  // namespace

// Explicit instantiation compiles the shared body reader for MediaReference here.
template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaReference&, MergeResult&);

MergeResult MediaReference::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                        std::uint32_t budget) {
  switch (number) {
    case 1:
      return in_field(wire::merge_text(wire_type, input, uuid), kName, "uuid");
    case 2:
      // The member is a nested message, so the budget is passed on to its reader.
      return in_field(wire::merge_oneof_member<Success>(wire_type, input, budget, state), kName, "state");
    case 3:
      return in_field(wire::merge_oneof_member<Error>(wire_type, input, budget, state), kName, "state");
    case 4:
      return in_field(wire::merge_oneof_member<Progress>(wire_type, input, budget, state), kName, "state");
    default:
      return input.skip(number, wire_type, budget);
  }
}

std::ostream& operator<<(std::ostream& out, const MediaReference::State& state) {
  // kStateNames must stay in the order of State's alternatives, or members print under the wrong
  // name.
  return debug::write_oneof_member(out, state, kStateNames);
}

std::ostream& operator<<(std::ostream& out, const MediaReference& media_reference) {
  return debug::MessageForm(out, kName)
      .field("uuid", debug::text(media_reference.uuid))
      .field("state", debug::optional(media_reference.state))
      .finish();
}

}  // namespace media::common
