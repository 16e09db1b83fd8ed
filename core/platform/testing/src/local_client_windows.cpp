/*
 * Connects test clients to a named pipe on Windows and probes it. `readable_within` reports either
 * data or a closed peer, and `at_end` tells which of the two it was.
 */
#include "platform_testing/local_client.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/utf16.hpp"

namespace platform::testing {

// Retries for up to 60 seconds while every instance is busy. Any other failure, such as no pipe of
// that name, returns the invalid handle at once.
PipeEnd connect_local(const std::string& name) {
  const std::u16string units = utf16_from_utf8("\\\\.\\pipe\\" + name);
  const std::wstring path(units.begin(), units.end());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    UniqueHandle client(
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (client || ::GetLastError() != ERROR_PIPE_BUSY) return client;
    // Every instance is taken until the listener makes the next one.
    if (std::chrono::steady_clock::now() > deadline) return UniqueHandle();
    ::WaitNamedPipeW(path.c_str(), 100);
  }
}

// Also true once the other end has closed, so a caller can follow with at_end. It polls every 5 ms
// until the deadline.
bool readable_within(platform::detail::RawHandle end, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    DWORD available = 0;
    // Fails once the other end has closed.
    if (!::PeekNamedPipe(end, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Consumes a byte if one is waiting. True only when the read fails having read nothing, as it does
// for a closed pipe.
bool at_end(platform::detail::RawHandle end) {
  char byte = 0;
  DWORD count = 0;
  return !::ReadFile(end, &byte, 1, &count, nullptr) && count == 0;
}

}  // namespace platform::testing
