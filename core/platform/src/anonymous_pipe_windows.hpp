#pragma once

#include <expected>

#include "platform/io_error.hpp"
#include "platform/unique_handle.hpp"

namespace platform::detail {

// How one end of a new pipe is opened.
struct PipeEndOptions {
  // For the io_context (a PipeStream); a child's standard stream is not.
  bool overlapped = false;
  // For a child to inherit; our own ends are not.
  bool inheritable = false;
};

struct AnonymousPipe {
  UniqueHandle read;
  UniqueHandle write;
};

// A new pipe of its own, local to this machine, with ends opened as asked.
// Windows' own anonymous pipes cannot do overlapped I/O, so this is a named
// pipe under a name that nobody else uses.
[[nodiscard]] std::expected<AnonymousPipe, IoError> make_anonymous_pipe(PipeEndOptions read, PipeEndOptions write);

}  // namespace platform::detail
