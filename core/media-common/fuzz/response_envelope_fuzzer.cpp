// ResponseEnvelope::decode on any input, with the round-trip check of
// round_trip.hpp.
#include <cstddef>
#include <cstdint>

#include "media_common/response_envelope.hpp"
#include "round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  media::common::testing::check_round_trip<media::common::ResponseEnvelope>(data, size);
  return 0;
}
