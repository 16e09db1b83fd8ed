#pragma once

#include <string>

#include "platform/unique_fd.hpp"

namespace platform::testing {

// Connects a client to the abstract local socket `name`, blocking; an
// invalid descriptor when nothing listens there.
[[nodiscard]] UniqueFd connect_local(const std::string& name);

// Whether `fd` becomes readable (data, the end, or an error) within
// `milliseconds`.
[[nodiscard]] bool readable_within(int fd, int milliseconds);

}  // namespace platform::testing
