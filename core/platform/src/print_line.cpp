/*
 * Holds output in a fixed array and passes it to the target as one write followed by a flush. This
 * happens whenever the array fills or finish is called, and the buffer then starts over empty.
 */
#include "platform/print_line.hpp"

namespace platform::detail {

LineBuffer::LineBuffer(std::ostream& target) : target_(target) { setp(held_.data(), held_.data() + held_.size()); }

void LineBuffer::finish() { pass_on(); }

LineBuffer::int_type LineBuffer::overflow(int_type c) {
  pass_on();
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

void LineBuffer::pass_on() {
  if (pptr() == pbase()) return;
  target_.write(pbase(), pptr() - pbase());
  target_.flush();
  setp(held_.data(), held_.data() + held_.size());
}

}  // namespace platform::detail
