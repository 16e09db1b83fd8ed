// Request::decode on any input, with the round-trip check of round_trip.hpp.
#include <cstddef>
#include <cstdint>

#include "media_common/request.hpp"
#include "round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  media::common::testing::check_round_trip<media::common::Request>(data, size);
  return 0;
}
