#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace quorvin {

// A text that cannot become a NUL-terminated string: the position of its first
// NUL byte and all its bytes.
struct NulError {
  std::size_t position;
  std::vector<std::uint8_t> bytes;

  friend bool operator==(const NulError&, const NulError&) = default;
};

// Debug form: `NulError(3, [97, 98, 99, 0])`.
std::ostream& operator<<(std::ostream& out, const NulError& error);

}  // namespace quorvin
