#pragma once

namespace platform::testing {

// Whether this Windows program runs under Wine (its ntdll exports
// wine_get_version), for the few behaviours in which Wine differs from
// Windows. Always false on POSIX builds.
[[nodiscard]] bool running_under_wine();

// The reason a test gives when it skips one of those behaviours under Wine.
inline constexpr const char* kWineDiffers = "Wine differs from Windows here: ";

}  // namespace platform::testing
