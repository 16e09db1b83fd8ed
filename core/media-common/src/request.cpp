#include "media_common/request.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/compiler.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "Request";

}  // namespace

// Every packet goes through these two: flatten inlines the generic codec into
// one body, which measurably cuts the per-field call overhead (with g++ 12,
// see wire/compiler.hpp).
[[MEDIA_COMMON_GXX12_FLATTEN]] std::expected<Request, DecodeError> Request::decode(
    std::span<const std::uint8_t> bytes) {
  return wire::decode_message<Request>(bytes);
}

[[MEDIA_COMMON_GXX12_FLATTEN]] void Request::encode(std::vector<std::uint8_t>& out) const {
  wire::encode_message(*this, out);
}

MergeResult Request::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                 std::uint32_t budget) {
  switch (number) {
    case 1:
      return in_field(wire::merge_text(wire_type, input, url), kName, "url");
    case 2:
      return in_field(wire::merge_optional_message(wire_type, input, budget, transformation), kName, "transformation");
    default:
      return input.skip(number, wire_type, budget);
  }
}

std::ostream& operator<<(std::ostream& out, const Request& request) {
  return debug::MessageForm(out, kName)
      .field("url", debug::text(request.url))
      .field("transformation", debug::optional(request.transformation))
      .finish();
}

}  // namespace media::common
