#pragma once

// The check of every fuzz target, for a top-level message type M: any input
// either fails with a decode error or yields a message whose encoding has the
// length it announces and decodes again to the same message (floats compared
// by their bits, -0.0 read back as 0.0). Both forms are printed, so that the
// debug forms run on every input too.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "canonical.hpp"

namespace media::common::testing {

template <class M>
void check_round_trip(const std::uint8_t* data, std::size_t size) {
  const auto message = M::decode({data, size});
  std::ostringstream printed;
  if (!message) {
    printed << message.error();
    return;
  }
  printed << *message;

  std::vector<std::uint8_t> bytes;
  message->encode(bytes);
  if (bytes.size() != message->encoded_len()) {
    __builtin_trap();
  }
  const auto again = M::decode(bytes);
  if (!again || !(*again == canonical(*message))) {
    __builtin_trap();
  }
}

}  // namespace media::common::testing
