#include "platform_testing/pipe.hpp"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::testing {

Pipe make_pipe() {
  // Anonymous pipes cannot do overlapped I/O: a named pipe of a name of its own.
  static std::atomic<int> counter = 0;
  const std::wstring name = L"\\\\.\\pipe\\LOCAL\\tq-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++);
  UniqueHandle read(::CreateNamedPipeW(name.c_str(),
                                       PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  UniqueHandle write(
      ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!read || !write) {
    std::fprintf(stderr, "make_pipe: error %lu\n", ::GetLastError());
    std::abort();
  }
  return Pipe{std::move(read), std::move(write)};
}

}  // namespace platform::testing
