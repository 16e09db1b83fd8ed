#pragma once

#include <cerrno>

namespace platform::detail {

// Runs a system call until a signal no longer interrupts it; the one place
// where EINTR is retried.
template <typename Call>
auto retry_on_interrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace platform::detail
