/*
 * Makes Windows pipes that can do overlapped I/O and moves whole byte blocks through them. Each
 * pipe is a one-instance named pipe whose server end reads and whose client end writes. `transfer`
 * starts one overlapped read or write and waits for its result, and `write_bytes` and
 * `read_to_end` loop over it.
 */
#include "platform_testing/pipe.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "die.hpp"

namespace platform::testing {
namespace {

using detail::die;

// One transfer on an end open for overlapped I/O, waited for: the count, or
// nothing when the system fails it.
template <typename Start>
std::optional<DWORD> transfer(HANDLE end, Start start) {
  OVERLAPPED overlapped{};
  // A manual-reset event, on which GetOverlappedResult waits.
  const UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) die("CreateEventW");
  overlapped.hEvent = event.get();
  DWORD count = 0;
  // A start that fails with anything but ERROR_IO_PENDING fails the transfer, leaving GetLastError
  // for the caller.
  if (!start(&overlapped) && ::GetLastError() != ERROR_IO_PENDING) return std::nullopt;
  // Waits until the transfer is done. A start that finished at once also gets its count here.
  if (!::GetOverlappedResult(end, &overlapped, &count, TRUE)) return std::nullopt;
  return count;
}

}  // namespace

Pipe make_pipe() {
  // Anonymous pipes cannot do overlapped I/O: a named pipe of a name of its own.
  static std::atomic<int> counter = 0;
  // Unique per process and call: the third pipe of process 4242 ends in -4242-2. The counter is
  // atomic so that threads get distinct names.
  const std::wstring name = L"\\\\.\\pipe\\LOCAL\\tq-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++);
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if the name already exists. The pipe has one
  // instance and 4096-byte buffers.
  UniqueHandle read(::CreateNamedPipeW(name.c_str(),
                                       PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  // Opening the name as a client connects to that single instance.
  UniqueHandle write(
      ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!read || !write) die("make_pipe");
  return Pipe{std::move(read), std::move(write)};
}

void write_bytes(HANDLE end, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    const auto count = transfer(
        end, [&](OVERLAPPED* overlapped) { return ::WriteFile(end, bytes.data(), size, nullptr, overlapped); });
    // A failed or zero-byte write aborts.
    if (!count || *count == 0) die("WriteFile");
    bytes = bytes.subspan(*count);
  }
}

// Reads until the writer's end closes; any other failure aborts.
std::vector<std::uint8_t> read_to_end(HANDLE end) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const auto count = transfer(
        end, [&](OVERLAPPED* overlapped) { return ::ReadFile(end, chunk, sizeof chunk, nullptr, overlapped); });
    // The writer's end has closed.
    if (!count && ::GetLastError() == ERROR_BROKEN_PIPE) return bytes;
    if (!count) die("ReadFile");
    bytes.insert(bytes.end(), chunk, chunk + *count);
  }
}

}  // namespace platform::testing
