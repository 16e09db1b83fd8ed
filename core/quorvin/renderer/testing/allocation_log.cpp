#include "renderer/testing/allocation_log.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace allocation_log {
namespace {

// A fixed array: noting an entry must not allocate.
std::array<Entry, 4096> entries;
std::size_t count = 0;
bool recording = false;

// Takes a mutable pointer: g++ 12 takes a const one to freshly allocated memory
// for a read of it (see core/COMPILER_WORKAROUNDS.md).
void note(Entry::Kind kind, void* pointer, std::size_t size) {
  if (recording && count < entries.size()) entries[count++] = Entry{kind, pointer, size};
}

}  // namespace

void start() {
  count = 0;
  recording = true;
}

std::vector<Entry> stop() {
  recording = false;
  return std::vector<Entry>(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count));
}

std::vector<const void*> news_of_size(const std::vector<Entry>& log, std::size_t size) {
  std::vector<const void*> pointers;
  for (const auto& entry : log) {
    if (entry.kind == Entry::New && entry.size == size) pointers.push_back(entry.pointer);
  }
  return pointers;
}

std::size_t deletes_of(const std::vector<Entry>& log, const void* pointer) {
  return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const Entry& entry) {
    return entry.kind == Entry::Delete && entry.pointer == pointer;
  }));
}

}  // namespace allocation_log

void* operator new(std::size_t size) {
  void* pointer = std::malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  allocation_log::note(allocation_log::Entry::New, pointer, size);
  return pointer;
}

void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  allocation_log::note(allocation_log::Entry::Delete, pointer, 0);
  std::free(pointer);
}

void operator delete(void* pointer, std::size_t size) noexcept {
  if (pointer == nullptr) return;
  allocation_log::note(allocation_log::Entry::Delete, pointer, size);
  std::free(pointer);
}

// The array forms too: the sanitizer runtime replaces them on its own otherwise.
void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete[](void* pointer) noexcept { ::operator delete(pointer); }

void operator delete[](void* pointer, std::size_t size) noexcept { ::operator delete(pointer, size); }
