#pragma once

#include "differential.hpp"
#include "media_common/response_envelope.hpp"
#include "media_common_reference.pb.h"
#include "random_values.hpp"

namespace media::common::testing {

template <>
struct ReferenceOf<ResponseEnvelope> {
  using Type = reference::ResponseEnvelope;
  static Type to(const ResponseEnvelope& envelope);
  static ResponseEnvelope from(const Type& envelope);
  static ResponseEnvelope canonical(const ResponseEnvelope& envelope);
};

// An envelope drawn from `random`, reaching every message and field of the
// reply tree, each member and optional message sometimes absent.
[[nodiscard]] ResponseEnvelope random_envelope(RandomValues& random);

// A MediaInfo with every field drawn from `random`.
[[nodiscard]] MediaInfo random_media_info(RandomValues& random);

}  // namespace media::common::testing
