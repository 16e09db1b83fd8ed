/*
 * Decodes, encodes and prints ResponseEnvelope, whose optional `result` holds either a Response
 * (field 1) or an Error (field 2). decode and encode pass straight to the generic wire codec.
 * merge_field routes both field numbers into the same variant and tags their errors as
 * ResponseEnvelope.result. The print form names the held member by its position in Result.
 */
#include "media_common/response_envelope.hpp"

#include <array>
#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/compiler.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "ResponseEnvelope";

// The names of the result members, in the order of Result.
constexpr std::array<std::string_view, 2> kResultNames = {"Response", "Error"};

}  // namespace

[[MEDIA_COMMON_GXX12_FLATTEN]] std::expected<ResponseEnvelope, DecodeError> ResponseEnvelope::decode(
    std::span<const std::uint8_t> bytes) {
  return wire::decode_message<ResponseEnvelope>(bytes);
}

[[MEDIA_COMMON_GXX12_FLATTEN]] void ResponseEnvelope::encode(std::vector<std::uint8_t>& out) const {
  wire::encode_message(*this, out);
}

// The tests show that a member of the other kind replaces the held one, while one of the same kind
// merges into it. A member that fails leaves `result` as it was.
MergeResult ResponseEnvelope::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                          std::uint32_t budget) {
  switch (number) {
    case 1:
      return in_field(wire::merge_oneof_member<Response>(wire_type, input, budget, result), kName, "result");
    case 2:
      return in_field(wire::merge_oneof_member<Error>(wire_type, input, budget, result), kName, "result");
    default:
      return input.skip(number, wire_type, budget);
  }
}

// Prints the held member wrapped in its name, for example "Error(Error { message: "" })".
std::ostream& operator<<(std::ostream& out, const ResponseEnvelope::Result& result) {
  return debug::write_oneof_member(out, result, kResultNames);
}

std::ostream& operator<<(std::ostream& out, const ResponseEnvelope& envelope) {
  return debug::MessageForm(out, kName).field("result", debug::optional(envelope.result)).finish();
}

}  // namespace media::common
