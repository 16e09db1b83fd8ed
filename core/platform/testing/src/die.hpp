#pragma once

namespace platform::testing::detail {

// Ends the test program when a helper's system call fails: prints `what`
// with the system's error, then aborts. One file per OS.
[[noreturn]] void die(const char* what);

}  // namespace platform::testing::detail
