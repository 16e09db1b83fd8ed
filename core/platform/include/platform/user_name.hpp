#pragma once

#include <optional>
#include <string>

namespace platform {

// The effective user's login name from the password database, exactly as
// stored; nullopt when the lookup fails or the name is not valid UTF-8.
[[nodiscard]] std::optional<std::string> current_user_name();

}  // namespace platform
