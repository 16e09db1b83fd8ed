/*
 * Decodes and prints MediaReferenceInfo, whose fields 1 and 2 are the optional media_info and
 * thumbnail_info messages. merge_optional_message reads each into its optional, and a second frame
 * for the same field merges into the first rather than replacing it. Other field numbers are
 * skipped.
 */
#include "media_common/media_reference_info.hpp"

#include <ostream>
#include <string_view>

#include "media_common/debug_form.hpp"
#include "media_common/wire/message.hpp"

namespace media::common {
namespace {

constexpr std::string_view kName = "MediaReferenceInfo";

}  // namespace

// Explicit instantiation compiles the shared body reader for MediaReferenceInfo here.
template bool wire::merge_body(wire::Input, const std::uint8_t*, std::uint32_t, MediaReferenceInfo&, MergeResult&);

MergeResult MediaReferenceInfo::merge_field(std::uint32_t number, wire::WireType wire_type, wire::Input& input,
                                            std::uint32_t budget) {
  switch (number) {
    case 1:
      return in_field(wire::merge_optional_message(wire_type, input, budget, media_info), kName, "media_info");
    case 2:
      return in_field(wire::merge_optional_message(wire_type, input, budget, thumbnail_info), kName, "thumbnail_info");
    default:
      return input.skip(number, wire_type, budget);
  }
}

std::ostream& operator<<(std::ostream& out, const MediaReferenceInfo& info) {
  // Absent sub-messages print through debug::optional.
  return debug::MessageForm(out, kName)
      .field("media_info", debug::optional(info.media_info))
      .field("thumbnail_info", debug::optional(info.thumbnail_info))
      .finish();
}

}  // namespace media::common
