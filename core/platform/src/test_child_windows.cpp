// Test helper for child processes on Windows; what it does is chosen by the
// environment variable PLATFORM_TEST_CHILD:
//   exit:N       exits with the 32-bit code N
//   echo         copies standard input to standard output until the input ends
//   stderr:TEXT  writes TEXT on standard error, exits 0
//   inherits:H   writes "yes\n" when the handle number H is open here, else "no\n"
//   command      writes its command line (UTF-8) on standard output
//   ctrl-c       waits for Ctrl-C through wait_for_interrupt, writing "waiting\n"
//                and "woken\n" on standard error, then sleeps until a further
//                Ctrl-C ends it (exit 4 when none comes within a minute)
//   ctrl-c-drop  writes "dropped\n" on standard error once a wait for Ctrl-C
//                has started and been dropped, then sleeps as ctrl-c does
#include <windows.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/interrupt.hpp"
#include "platform/task_set.hpp"
#include "platform/utf16.hpp"

namespace {

void write_all(DWORD which, const std::string& text) {
  const HANDLE handle = ::GetStdHandle(which);
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD count = 0;
    if (!::WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &count, nullptr)) {
      std::_Exit(3);
    }
    done += count;
  }
}

int echo() {
  char buffer[4096];
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr)) {
      return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : 4;
    }
    if (count == 0) return 0;
    write_all(STD_OUTPUT_HANDLE, std::string(buffer, count));
  }
}

[[noreturn]] void sleep_until_ended() {
  ::Sleep(60'000);
  std::_Exit(4);
}

int wait_for_ctrl_c() {
  asio::io_context io;
  std::optional<std::expected<void, platform::IoError>> result;
  asio::co_spawn(io, platform::wait_for_interrupt(),
                 [&](std::exception_ptr, std::expected<void, platform::IoError> value) { result = value; });
  io.poll();
  if (result) return 5;
  write_all(STD_ERROR_HANDLE, "waiting\n");
  io.run();
  if (!result || !*result) return 6;
  write_all(STD_ERROR_HANDLE, "woken\n");
  sleep_until_ended();
}

int drop_a_wait() {
  asio::io_context io;
  {
    platform::TaskSet<std::expected<void, platform::IoError>> tasks(io.get_executor());
    tasks.spawn(platform::wait_for_interrupt());
    io.poll();
  }
  io.run();
  write_all(STD_ERROR_HANDLE, "dropped\n");
  sleep_until_ended();
}

}  // namespace

int main() {
  const char* mode = std::getenv("PLATFORM_TEST_CHILD");
  const std::string text = mode ? mode : "";
  if (text.rfind("exit:", 0) == 0) ::ExitProcess(std::strtoul(text.c_str() + 5, nullptr, 10));
  if (text == "echo") return echo();
  if (text.rfind("stderr:", 0) == 0) {
    write_all(STD_ERROR_HANDLE, text.substr(7));
    return 0;
  }
  if (text.rfind("inherits:", 0) == 0) {
    const auto handle = reinterpret_cast<HANDLE>(std::strtoull(text.c_str() + 9, nullptr, 10));
    DWORD flags = 0;
    write_all(STD_OUTPUT_HANDLE, ::GetHandleInformation(handle, &flags) ? "yes\n" : "no\n");
    return 0;
  }
  if (text == "command") {
    const std::wstring line = ::GetCommandLineW();
    write_all(STD_OUTPUT_HANDLE, platform::utf8_from_utf16_lossy(std::u16string(line.begin(), line.end())));
    return 0;
  }
  if (text == "ctrl-c") return wait_for_ctrl_c();
  if (text == "ctrl-c-drop") return drop_a_wait();
  return 7;
}
