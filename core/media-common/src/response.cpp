/*
 * Decodes and prints Response. Field 1 merges into the optional metadata, field 2 into the
 * snapshot bytes, and any other number is skipped. Errors in a declared field are tagged with
 * Response and that field's name.
 */
#include "media_common/response.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "Response";

}  // namespace

// An explicit instantiation of wire::merge_body for Response, so its definition is emitted in this
// translation unit.
template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, Response&, MergeResult&);

MergeResult Response::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                  std::uint32_t budget) {
  switch (number) {
    case 1:
      return in_field(wire::merge_optional_message(wire_type, input, budget, metadata), kName, "metadata");
    case 2:
      return in_field(wire::merge_bytes(wire_type, input, snapshot), kName, "snapshot");
    default:
      return input.skip(number, wire_type, budget);
  }
}

std::ostream& operator<<(std::ostream& out, const Response& response) {
  return debug::MessageForm(out, kName)
      .field("metadata", debug::optional(response.metadata))
      .field("snapshot", debug::bytes(response.snapshot))
      .finish();
}

}  // namespace media::common
