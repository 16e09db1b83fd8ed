/*
 * Writes a NulError's position, then each byte as a decimal number, with separators only between
 * bytes, so an empty byte list prints as [].
 */
#include "renderer/nul_error.hpp"

#include <ostream>

namespace quorvin {

std::ostream& operator<<(std::ostream& out, const NulError& error) {
  out << "NulError(" << error.position << ", [";
  const char* separator = "";
  for (std::uint8_t byte : error.bytes) {
    out << separator << static_cast<unsigned>(byte);
    separator = ", ";
  }
  return out << "])";
}

}  // namespace quorvin
