#pragma once

// Notes the calls of the global operator new and delete (and their array
// forms) while recording is on.
// Linking allocation_log.cpp replaces those operators in the test binary.

#include <cstddef>
#include <vector>

namespace allocation_log {

struct Entry {
  enum Kind { New, Delete } kind;
  const void* pointer;
  std::size_t size;  // 0 for an unsized delete
};

// Starts recording, from an empty log.
void start();
// Stops recording and returns what was noted.
[[nodiscard]] std::vector<Entry> stop();

// The news of `size` bytes in `log`.
[[nodiscard]] std::vector<const void*> news_of_size(const std::vector<Entry>& log, std::size_t size);
// How often `pointer` was deleted in `log`.
[[nodiscard]] std::size_t deletes_of(const std::vector<Entry>& log, const void* pointer);

}  // namespace allocation_log
