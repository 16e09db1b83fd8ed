#pragma once

namespace platform {

// Makes a write to a pipe whose reading end is closed fail with BrokenPipe
// instead of ending the process by signal. Affects the whole process.
void ignore_broken_pipe();

}  // namespace platform
