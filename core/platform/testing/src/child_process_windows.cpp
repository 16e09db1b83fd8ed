/*
 * Runs a child program on Windows with anonymous pipes for its standard streams, and implements
 * the Windows `timed_read` used by the shared reading code. `start` quotes the program and its
 * arguments into one command line as the C runtime will split it again. It makes each pipe with
 * only the child's end inheritable and starts the process with those ends as its standard handles.
 * The process handle kept in `process_` serves `wait` and lets the destructor terminate a child
 * still running.
 */
#include "platform_testing/child_process.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "die.hpp"
#include "platform/utf16.hpp"
#include "timed_read.hpp"

namespace platform::testing {
namespace {

using detail::die;

// Converts UTF-8 to UTF-16 and widens it unit by unit into wchar_t, which is 16 bits on Windows.
std::wstring wide(const std::string& text) {
  const std::u16string units = utf16_from_utf8(text);
  return std::wstring(units.begin(), units.end());
}

// One word of a command line as the C runtime splits it again.
void append_quoted(std::wstring& line, const std::wstring& word) {
  if (!line.empty()) line += L' ';
  // A word with no space, tab, newline, vertical tab or quote goes in bare; an empty word becomes
  // "".
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote, where each is doubled and one more escapes the quote:
    // a\"b becomes "a\\\"b". Elsewhere backslashes are copied as they are.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// A pipe whose `child_reads` or other end the child inherits.
struct ChildPipe {
  UniqueHandle ours;
  UniqueHandle childs;
};

// Both ends start inheritable, then ours is made not inheritable. Otherwise the child would hold,
// for example, the write end of its own stdin and never see end of input.
ChildPipe make_child_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inherited, 0)) die("CreatePipe");
  ChildPipe pipe = child_reads ? ChildPipe{UniqueHandle(write), UniqueHandle(read)}
                               : ChildPipe{UniqueHandle(read), UniqueHandle(write)};
  if (!::SetHandleInformation(pipe.ours.get(), HANDLE_FLAG_INHERIT, 0)) die("SetHandleInformation");
  return pipe;
}

}  // namespace

namespace detail {

// Polls PeekNamedPipe every 5 ms, since these pipes have no timed read. Returns 0 when the pipe
// has ended or fails, the count read when data is waiting, and nothing when the deadline passes
// with none.
std::optional<std::size_t> timed_read(const PipeEnd& end, std::uint8_t* into, std::size_t size,
                                      Clock::time_point deadline) {
  for (;;) {
    DWORD available = 0;
    // Fails once the writing end has closed, or on our closed end.
    if (!::PeekNamedPipe(end.get(), nullptr, 0, nullptr, &available, nullptr)) return 0;
    if (available > 0) {
      DWORD got = 0;
      // Reading no more than is waiting keeps ReadFile from blocking.
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, available));
      if (!::ReadFile(end.get(), into, wanted, &got, nullptr)) return 0;
      return got;
    }
    // Checked only when nothing is waiting, so data that is already there is read even after the
    // deadline.
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace detail

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
  ChildPipe in = make_child_pipe(true);
  ChildPipe out = make_child_pipe(false);
  ChildPipe err = make_child_pipe(false);

  std::wstring line;
  append_quoted(line, wide(program));
  for (const auto& argument : arguments) append_quoted(line, wide(argument));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.childs.get();
  startup.hStdOutput = out.childs.get();
  startup.hStdError = err.childs.get();
  PROCESS_INFORMATION info{};
  // Given as the application name, the program is not looked up on the search path. Inheriting
  // handles passes the child's pipe ends, and `line` must be writable because CreateProcessW may
  // change its buffer.
  const std::wstring application = wide(program);
  if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &info)) {
    die(program.c_str());
  }
  ::CloseHandle(info.hThread);
  // Only the process handle is kept. The child's ends in `in`, `out` and `err` close with this
  // scope, after which the child holds its own copies.
  return ChildProcess({UniqueHandle(info.hProcess)}, std::move(in.ours), std::move(out.ours), std::move(err.ours));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::move(other.process_)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)),
      stderr_pending_(std::move(other.stderr_pending_)) {}

// No handle means the object was moved from. A child still running is terminated with code 1 and
// waited for, so it is gone when the destructor returns.
ChildProcess::~ChildProcess() {
  if (!process_.handle) return;
  if (::WaitForSingleObject(process_.handle.get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.handle.get(), 1);
    ::WaitForSingleObject(process_.handle.get(), INFINITE);
  }
}

bool ChildProcess::write_stdin(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so larger spans go in pieces.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    if (!::WriteFile(stdin_.get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

void ChildProcess::close_stdin() { stdin_.reset(); }

void ChildProcess::close_stdout() { stdout_.reset(); }

std::optional<int> ChildProcess::wait(std::chrono::milliseconds patience) {
  // Capped below INFINITE so that a huge patience still times out instead of waiting forever. The
  // handle stays open, so repeated calls keep working.
  const auto limit = static_cast<DWORD>(std::min<long long>(patience.count(), INFINITE - 1));
  if (::WaitForSingleObject(process_.handle.get(), limit) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!::GetExitCodeProcess(process_.handle.get(), &code)) return std::nullopt;
  return static_cast<int>(code);
}

}  // namespace platform::testing
