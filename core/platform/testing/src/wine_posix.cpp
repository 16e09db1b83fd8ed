/*
 * Off Windows the check always answers false.
 */
#include "platform_testing/wine.hpp"

namespace platform::testing {

bool running_under_wine() { return false; }

}  // namespace platform::testing
