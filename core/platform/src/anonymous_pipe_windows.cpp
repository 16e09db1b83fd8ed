/*
 * Makes a local pipe pair as a named pipe. Each call uses a fresh name, creates the read end as
 * that name's first and only instance, then opens the write end onto it by name. Each end takes
 * its inheritability and overlapped flag from its own options. A failure at either step returns
 * the OS error, and on that path the read end's UniqueHandle closes the end already made.
 */
#include "anonymous_pipe_windows.hpp"

#include <windows.h>

#include <atomic>
#include <string>

namespace platform::detail {
namespace {

constexpr DWORD kBufferSize = 64 * 1024;

std::wstring unique_pipe_name() {
  // The static atomic counter gives each call in this process a distinct name, even across
  // threads; the process ID keeps the names apart from those of other processes.
  static std::atomic<unsigned long long> counter = 0;
  return L"\\\\.\\pipe\\LOCAL\\tq-anonymous-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++);
}

SECURITY_ATTRIBUTES security(PipeEndOptions options) {
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, options.inheritable ? TRUE : FALSE};
}

}  // namespace

std::expected<AnonymousPipe, IoError> make_anonymous_pipe(PipeEndOptions read, PipeEndOptions write) {
  const std::wstring name = unique_pipe_name();
  SECURITY_ATTRIBUTES read_security = security(read);
  // The first instance of its name, so that no one can have made it before.
  UniqueHandle read_end(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | (read.overlapped ? FILE_FLAG_OVERLAPPED : 0),
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kBufferSize, kBufferSize, 0,
      &read_security));
  if (!read_end) return std::unexpected(IoError::last_os_error());
  SECURITY_ATTRIBUTES write_security = security(write);
  // OPEN_EXISTING with no sharing connects to the single instance just created.
  UniqueHandle write_end(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &write_security, OPEN_EXISTING,
                                       write.overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr));
  if (!write_end) return std::unexpected(IoError::last_os_error());
  return AnonymousPipe{std::move(read_end), std::move(write_end)};
}

}  // namespace platform::detail
