/*
 * Decodes ThumbnailInfo bodies and prints them in debug form: merge_field reads field 1 as text
 * into url and hands every other field number to the input's skip.
 */
#include "media_common/thumbnail_info.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/fields.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "ThumbnailInfo";

}  // namespace

template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, ThumbnailInfo&, MergeResult&);

MergeResult ThumbnailInfo::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                       std::uint32_t budget) {
  if (number == 1) {
    return in_field(wire::merge_text(wire_type, input, url), kName, "url");
  }
  // Undeclared fields are skipped with the same budget, so groups nested inside them still count
  // toward the nesting limit.
  return input.skip(number, wire_type, budget);
}

std::ostream& operator<<(std::ostream& out, const ThumbnailInfo& thumbnail_info) {
  return debug::MessageForm(out, kName).field("url", debug::text(thumbnail_info.url)).finish();
}

}  // namespace media::common
