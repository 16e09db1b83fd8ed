/*
 * Writes each WireType to a stream as its enumerator's name, so a wire type reads by name in
 * printed output.
 */
#include "media_common/wire/wire_type.hpp"

#include <ostream>

namespace media::common::wire {

std::ostream& operator<<(std::ostream& out, WireType wire_type) {
  switch (wire_type) {
    case WireType::Varint:
      return out << "Varint";
    case WireType::SixtyFourBit:
      return out << "SixtyFourBit";
    case WireType::LengthDelimited:
      return out << "LengthDelimited";
    case WireType::StartGroup:
      return out << "StartGroup";
    case WireType::EndGroup:
      return out << "EndGroup";
    case WireType::ThirtyTwoBit:
      return out << "ThirtyTwoBit";
  }
  // With no default case, a value outside the six enumerators falls through to here and prints as
  // its number: a WireType holding 7 prints "7".
  return out << static_cast<int>(wire_type);
}

}  // namespace media::common::wire
