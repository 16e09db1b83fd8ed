/*
 * Waits for, terminates and identifies processes by id, and sets environment variables, on
 * Windows.
 */
#include "platform_testing/processes.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/unique_handle.hpp"

namespace platform::testing {

// Opens the process by id, so nothing comes back when it cannot be opened. Waits at most
// `patience`, capped below INFINITE, and returns the raw exit code as an int.
std::optional<int> wait_process(int pid, std::chrono::milliseconds patience) {
  const UniqueHandle process(
      ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process) return std::nullopt;
  const auto limit = static_cast<DWORD>(std::min<long long>(patience.count(), INFINITE - 1));
  if (::WaitForSingleObject(process.get(), limit) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return std::nullopt;
  return static_cast<int>(code);
}

// Does nothing when the process cannot be opened or has already exited. Otherwise it terminates
// the process with code 1 and waits until it is gone.
void end_process(int pid) {
  const UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process || ::WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return;
  ::TerminateProcess(process.get(), 1);
  ::WaitForSingleObject(process.get(), INFINITE);
}

int own_process_id() { return static_cast<int>(::GetCurrentProcessId()); }

// An empty optional passes nullptr, which removes the variable.
void set_environment(const std::string& name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

}  // namespace platform::testing
