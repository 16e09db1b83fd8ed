#pragma once

#include <array>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <streambuf>

namespace platform {

// The longest line that print_line writes in one piece: PIPE_BUF on Linux,
// the most that a pipe keeps whole among other writers' data. A longer line
// is torn by a pipe however it is written, so it goes out in pieces of this
// size as it is formatted, rather than being built whole in memory first.
inline constexpr std::size_t kWholeLineLimit = 4096;

namespace detail {

// Holds what is written to it up to kWholeLineLimit bytes, passes the held
// bytes to `target` whenever that much is held, and the rest on finish.
class LineBuffer : public std::streambuf {
 public:
  explicit LineBuffer(std::ostream& target);
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Passes on what is still held.
  void finish();

 protected:
  int_type overflow(int_type c) override;

 private:
  void pass_on();

  std::ostream& target_;
  std::array<char, kWholeLineLimit> held_;
};

}  // namespace detail

// Writes the parts, each in its debug form, to standard error: a line of up
// to kWholeLineLimit bytes in one write, so that it cannot be torn by another
// process's lines on the same stream and costs one system call rather than
// one per part; a longer one in pieces of that size. The caller supplies the
// line feeds.
template <typename... Parts>
void print_line(const Parts&... parts) {
  detail::LineBuffer buffer(std::cerr);
  std::ostream line(&buffer);
  (line << ... << parts);
  buffer.finish();
}

}  // namespace platform
