/*
 * Bridges the hand-written Request and libprotobuf's reference::Request for the differential
 * tests, and draws random Requests. to copies url always and the transformation only when present,
 * setting every float even at zero so libprotobuf alone decides what to write; from builds the
 * optional only when has_transformation is true. Effects cross by count only, each as an empty
 * message one way and a default Effect the other.
 */
#include "request_reference.hpp"

#include "canonical.hpp"

#include <array>

namespace media::common::testing {
namespace {

using FloatMember = float Transformation::*;
// Pointers to the six float members let random_request draw them in one loop; a float left out of
// this list is never drawn.
constexpr std::array<FloatMember, 6> kFloats = {
    &Transformation::position,    &Transformation::rotation,     &Transformation::insets_top,
    &Transformation::insets_left, &Transformation::insets_right, &Transformation::insets_bottom,
};

}  // namespace

reference::Request ReferenceOf<Request>::to(const Request& request) {
  reference::Request out;
  out.set_url(request.url);
  if (const auto& t = request.transformation) {
    auto& ref = *out.mutable_transformation();
    for (std::size_t i = 0; i < t->effects.size(); ++i) {
      ref.add_effects();
    }
    ref.set_position(t->position);
    ref.set_rotation(t->rotation);
    ref.set_insets_top(t->insets_top);
    ref.set_insets_left(t->insets_left);
    ref.set_insets_right(t->insets_right);
    ref.set_insets_bottom(t->insets_bottom);
    ref.set_flip_mode(t->flip_mode);
  }
  return out;
}

Request ReferenceOf<Request>::from(const reference::Request& request) {
  Request out{request.url(), std::nullopt};
  if (request.has_transformation()) {
    const auto& ref = request.transformation();
    // Aggregate order must follow Transformation's members: effects, the six floats, then
    // flip_mode.
    out.transformation = Transformation{
        std::vector<Effect>(static_cast<std::size_t>(ref.effects_size())),
        ref.position(),
        ref.rotation(),
        ref.insets_top(),
        ref.insets_left(),
        ref.insets_right(),
        ref.insets_bottom(),
        ref.flip_mode(),
    };
  }
  return out;
}

Request ReferenceOf<Request>::canonical(const Request& request) { return testing::canonical(request); }

Request random_request(RandomValues& random) {
  Request request;
  if (random.chance(0.8)) {
    request.url = random.text();
  }
  if (random.chance(0.8)) {
    Transformation t;
    t.effects.resize(random.count(3));
    for (FloatMember member : kFloats) {
      // A 0.3 chance of an exact 0.0 makes the left-out default path frequent.
      t.*member = random.chance(0.3) ? 0.0f : random.real();
    }
    // Any int32, negatives included, so ten-byte varints are exercised.
    t.flip_mode = random.int32();
    request.transformation = t;
  }
  return request;
}

}  // namespace media::common::testing
