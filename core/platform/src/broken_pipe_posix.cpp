/*
 * Ignoring SIGPIPE makes a write to a pipe without a reader fail with EPIPE instead.
 */
#include "platform/broken_pipe.hpp"

#include <signal.h>

namespace platform {

void ignore_broken_pipe() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
