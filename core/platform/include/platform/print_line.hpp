#pragma once

#include <iostream>
#include <sstream>

namespace platform {

// Writes the parts, each in its debug form, to standard error in one write,
// so that a line cannot be torn by another process's lines on the same
// stream, and costs one system call rather than one per part. The caller
// supplies the line feeds.
template <typename... Parts>
void print_line(const Parts&... parts) {
  std::ostringstream line;
  (line << ... << parts);
  std::cerr << line.str() << std::flush;
}

}  // namespace platform
