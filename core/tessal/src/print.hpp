#pragma once

#include <iostream>
#include <sstream>

namespace tessal {

// Writes the parts, each in its debug form, to standard error in one write,
// so that a line cannot be torn by the generator's lines on the same stream.
// The caller supplies the line feeds.
template <typename... Parts>
void print(const Parts&... parts) {
  std::ostringstream line;
  (line << ... << parts);
  std::cerr << line.str() << std::flush;
}

}  // namespace tessal
