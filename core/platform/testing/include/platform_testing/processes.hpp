#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform::testing {

// Generous: a loaded CI machine under the sanitizers is slow.
inline constexpr std::chrono::milliseconds kPatience{60'000};

// Waits up to `patience` for the process `pid` to end: its exit code, or
// 128 + the signal that ended it (on Windows the exit code as an int).
// Nothing when it still runs, or, on POSIX, when it is not a child of ours
// (or an orphan we adopted) that is still to be reaped: a POSIX child is
// reaped here.
[[nodiscard]] std::optional<int> wait_process(int pid, std::chrono::milliseconds patience = kPatience);

// Ends the process `pid` if it still runs and, on POSIX, reaps our child.
void end_process(int pid);

// This process's id.
[[nodiscard]] int own_process_id();

// Sets this process's environment variable `name`, which children started
// afterwards inherit; removes it when `value` is nothing.
void set_environment(const std::string& name, const std::optional<std::string>& value);

}  // namespace platform::testing
