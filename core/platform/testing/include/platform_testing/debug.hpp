#pragma once

#include <sstream>
#include <string>

namespace platform::testing {

// What `out << value` writes: the debug form of a value.
template <typename Value>
[[nodiscard]] std::string debug(const Value& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace platform::testing
