/*
 * Builds the canonical copy of a Request or a ResponseEnvelope by turning each -0.0 among its
 * float fields into 0.0. Every other field is left as copied.
 */
#include "canonical.hpp"

#include <array>
#include <variant>

namespace media::common::testing {
namespace {

// -0.0 compares equal to 0.0, so the assignment rewrites it as +0.0. NaN fails the comparison and
// stays unchanged.
void clear_negative_zero(float& value) {
  if (value == 0.0f) {
    value = 0.0f;
  }
}

}  // namespace

Request canonical(const Request& request) {
  Request out = request;
  if (auto& t = out.transformation) {
    for (float* value :
         {&t->position, &t->rotation, &t->insets_top, &t->insets_left, &t->insets_right, &t->insets_bottom}) {
      clear_negative_zero(*value);
    }
  }
  return out;
}

// Only a MediaInfo, inside the Success state of a Response's metadata, holds floats.
ResponseEnvelope canonical(const ResponseEnvelope& envelope) {
  ResponseEnvelope out = envelope;
  // Each step yields null when an optional is empty or the variant holds another alternative, so a
  // missing level leaves the copy untouched.
  auto* response = out.result ? std::get_if<Response>(&*out.result) : nullptr;
  auto* state = response && response->metadata && response->metadata->state ? &*response->metadata->state : nullptr;
  auto* success = state ? std::get_if<MediaReference::Success>(state) : nullptr;
  if (success && success->media_info) {
    for (float* value : {&success->media_info->fps, &success->media_info->duration, &success->media_info->rotation}) {
      clear_negative_zero(*value);
    }
  }
  return out;
}

}  // namespace media::common::testing
