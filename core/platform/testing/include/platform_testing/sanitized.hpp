#pragma once

namespace platform::testing {

// Whether this build runs under AddressSanitizer and UndefinedBehaviorSanitizer
// (the asan preset). The latter checks a polymorphic type the first time it
// meets it through a pipe of its own, so a sanitized process that has no
// descriptor left stops on faults that are not there.
#if defined(TQ_SANITIZED)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace platform::testing
