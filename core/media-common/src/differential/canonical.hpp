#pragma once

#include "media_common/request.hpp"
#include "media_common/response_envelope.hpp"

namespace media::common::testing {

// A message as it reads back after our encode: every float that compares
// equal to 0.0 is left out, so -0.0 comes back as 0.0. Shared by the
// differential tests and the fuzzers.
[[nodiscard]] Request canonical(const Request& request);
[[nodiscard]] ResponseEnvelope canonical(const ResponseEnvelope& envelope);

}  // namespace media::common::testing
