#pragma once

#include <cstdint>
#include <iosfwd>

namespace media::common::wire {

// The wire types of a field key; 6 and 7 are not valid and never held here.
enum class WireType : std::uint8_t {
  Varint = 0,
  SixtyFourBit = 1,
  LengthDelimited = 2,
  StartGroup = 3,
  EndGroup = 4,
  ThirtyTwoBit = 5,
};

// Prints the name, e.g. `ThirtyTwoBit`.
std::ostream& operator<<(std::ostream& out, WireType wire_type);

}  // namespace media::common::wire
