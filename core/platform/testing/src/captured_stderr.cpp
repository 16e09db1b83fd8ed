/*
 * Sends std::cerr into the object's own buffer while it lives, and puts the previous buffer back
 * afterwards.
 */
#include "platform_testing/captured_stderr.hpp"

#include <iostream>

namespace platform::testing {

CapturedStderr::CapturedStderr() : previous_(std::cerr.rdbuf(&buffer_)) {}

CapturedStderr::~CapturedStderr() { std::cerr.rdbuf(previous_); }

}  // namespace platform::testing
