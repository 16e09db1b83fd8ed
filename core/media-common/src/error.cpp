/*
 * Decodes and prints Error, whose only known field is text number 1. merge_field tags a failure
 * with the pair Error and message, and skips every other field number.
 */
#include "media_common/error.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "Error";

}  // namespace

// Explicit instantiation compiles the shared body reader for Error in this file.
template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, Error&, MergeResult&);

MergeResult Error::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                               std::uint32_t budget) {
  if (number == 1) {
    return in_field(wire::merge_text(wire_type, input, message), kName, "message");
  }
  return input.skip(number, wire_type, budget);
}

std::ostream& operator<<(std::ostream& out, const Error& error) {
  return debug::MessageForm(out, kName).field("message", debug::text(error.message)).finish();
}

}  // namespace media::common
