/*
 * Decodes and prints MediaError, whose only known field is enum number 1, error_code. Failures
 * carry the pair Error and error_code; other field numbers are skipped.
 */
#include "media_common/media_error.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

// The name on the wire's debug forms and error pairs.
constexpr std::string_view kName = "Error";

}  // namespace

// Explicit instantiation compiles the shared body reader for MediaError here.
template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaError&, MergeResult&);

MergeResult MediaError::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                    std::uint32_t budget) {
  if (number == 1) {
    // merge_enum reads the varint into the open enum, so unnamed numbers are kept.
    return in_field(wire::merge_enum(wire_type, input, error_code), kName, "error_code");
  }
  return input.skip(number, wire_type, budget);
}

std::ostream& operator<<(std::ostream& out, const MediaError& media_error) {
  return debug::MessageForm(out, kName).field("error_code", media_error.error_code).finish();
}

}  // namespace media::common
