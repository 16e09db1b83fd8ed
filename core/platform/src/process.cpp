/*
 * Stores a spawned child's id, the handle that watches it, and our ends of its standard input and
 * output pipes.
 */
#include "platform/process.hpp"

#include <utility>

namespace platform {

Child::Child(int pid, detail::AsyncProcess pidfd, PipeStream stdin_end, PipeStream stdout_end)
    : pid_(pid), pidfd_(std::move(pidfd)), stdin_(std::move(stdin_end)), stdout_(std::move(stdout_end)) {}

// A second take returns an empty optional.
std::optional<PipeStream> Child::take_stdin() { return std::exchange(stdin_, std::nullopt); }

std::optional<PipeStream> Child::take_stdout() { return std::exchange(stdout_, std::nullopt); }

}  // namespace platform
