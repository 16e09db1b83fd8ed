#include "canonical.hpp"

#include <array>

namespace media::common::testing {
namespace {

void clear_negative_zero(float& value) {
  if (value == 0.0f) {
    value = 0.0f;
  }
}

}  // namespace

Request canonical(const Request& request) {
  Request out = request;
  if (auto& t = out.transformation) {
    for (float* value : {&t->position, &t->rotation, &t->insets_top, &t->insets_left, &t->insets_right,
                         &t->insets_bottom}) {
      clear_negative_zero(*value);
    }
  }
  return out;
}

}  // namespace media::common::testing
