/*
 * Aborts the test program after perror prints `what` and the text for errno.
 */
#include <cstdio>
#include <cstdlib>

#include "die.hpp"

namespace platform::testing::detail {

void die(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace platform::testing::detail
