#pragma once

#include <sys/types.h>

namespace tessal::testing {

// True while process `pid` has a handler installed for `signal_number` (its
// SigCgt mask in /proc); false once the action is the default again, or when
// the process is gone.
[[nodiscard]] bool catches_signal(pid_t pid, int signal_number);

}  // namespace tessal::testing
