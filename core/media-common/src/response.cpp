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

template MergeResult wire::merge_body(wire::Input&, const std::uint8_t*, std::uint32_t, Response&);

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

std::size_t Response::encoded_len() const {
  return wire::optional_message_field_len(1, metadata) + wire::bytes_field_len(2, snapshot);
}

std::uint8_t* Response::encode_fields(std::uint8_t* end) const {
  end = wire::write_bytes_field(end, 2, snapshot);
  return wire::write_optional_message_field(end, 1, metadata);
}

std::ostream& operator<<(std::ostream& out, const Response& response) {
  return debug::MessageForm(out, kName)
      .field("metadata", debug::optional(response.metadata))
      .field("snapshot", debug::bytes(response.snapshot))
      .finish();
}

}  // namespace media::common
