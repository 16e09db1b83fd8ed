/*
 * Aborts the test program after printing `what` with the GetLastError number.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "die.hpp"

namespace platform::testing::detail {

void die(const char* what) {
  std::fprintf(stderr, "%s: error %lu\n", what, ::GetLastError());
  std::abort();
}

}  // namespace platform::testing::detail
