#pragma once

#include <optional>
#include <string>

namespace platform {

// The effective user's login name from the password database, exactly as
// stored; nullopt when the lookup fails or the name is not valid UTF-8. On
// Windows the name GetUserNameW gives, as UTF-8; nullopt when the call fails
// or the name holds an unpaired surrogate.
[[nodiscard]] std::optional<std::string> current_user_name();

}  // namespace platform
