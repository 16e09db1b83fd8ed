/*
 * Runs a program in a console of its own on Windows and can signal it with Ctrl-C from outside.
 * The constructor starts the program suspended with the given environment and working folder. It
 * then puts the program in a job object that kills everything in it when closed, and resumes it.
 * The program's standard error goes to a pipe whose contents collect in `output_`, and its other
 * streams go to NUL. `wait_for_output` and `wait_exit` both read that pipe, `send_ctrl_c` runs a
 * separate helper against the process id, and the destructor ends the whole job.
 */
#include "platform_testing/console_process.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "die.hpp"
#include "timed_read.hpp"

namespace platform::testing {
namespace {

using detail::die;

// Takes ownership of `handle` and marks it inheritable. An invalid handle, as from a failed
// CreateFileW, aborts.
UniqueHandle inheritable(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || !::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    die("inheritable handle");
  }
  return UniqueHandle(handle);
}

// Sets environment variables for the next child and puts them back after.
class ScopedEnvironment {
 public:
  // The child is started with a null environment and so copies the current one. These variables
  // are therefore set in this process just before the start and restored after it.
  explicit ScopedEnvironment(const std::vector<std::pair<std::wstring, std::wstring>>& variables) {
    for (const auto& [name, value] : variables) {
      wchar_t previous[32767];
      const DWORD length = ::GetEnvironmentVariableW(name.c_str(), previous, sizeof previous / sizeof previous[0]);
      // A name with no current value is saved as absent, so it is removed again on destruction.
      saved_.emplace_back(name, length > 0 ? std::optional<std::wstring>(previous) : std::nullopt);
      ::SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
  }
  // Passing nullptr removes a variable that was not set before.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

}  // namespace

ConsoleProcess::ConsoleProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                               const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
  job_.reset(::CreateJobObjectW(nullptr, nullptr));
  if (!job_) die("CreateJobObjectW");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // Closing the job's last handle kills every process in it, so nothing the program starts
  // outlives the test.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    die("SetInformationJobObject");
  }

  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // Created not inheritable. Only the write end is then made inheritable, which keeps the read end
  // ours.
  if (!::CreatePipe(&read, &write, nullptr, 0)) die("CreatePipe");
  errors_.reset(read);
  const UniqueHandle errors_write = inheritable(write);
  const UniqueHandle nul = inheritable(::CreateFileW(
      L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = nul.get();
  startup.hStdError = errors_write.get();
  // Only the program is on the command line, quoted, with no arguments.
  std::wstring command_line = L"\"" + program.native() + L"\"";
  PROCESS_INFORMATION info{};
  {
    const ScopedEnvironment scoped(environment);
    // Suspended until it is in the job, so that all it starts is too.
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, folder.c_str(), &startup, &info)) {
      die("CreateProcessW");
    }
  }
  // `pid_` is what the Ctrl-C helper is given.
  process_.reset(info.hProcess);
  pid_ = info.dwProcessId;
  // The thread handle is needed only to resume the child.
  const UniqueHandle thread(info.hThread);
  if (!::AssignProcessToJobObject(job_.get(), process_.get())) die("AssignProcessToJobObject");
  ::ResumeThread(thread.get());
}

// Ends the program and everything it started, then waits so that it has exited by the time the
// destructor returns.
ConsoleProcess::~ConsoleProcess() {
  ::TerminateJobObject(job_.get(), 1);
  ::WaitForSingleObject(process_.get(), INFINITE);
}

// `output_` is never cleared, so text already seen by an earlier call or by wait_exit matches at
// once. Returns false on timeout, or when the pipe ends without the text.
bool ConsoleProcess::wait_for_output(const std::string& text, std::chrono::milliseconds patience) {
  const auto deadline = detail::Clock::now() + patience;
  while (output_.find(text) == std::string::npos) {
    char chunk[4096];
    const auto got = detail::timed_read(errors_, reinterpret_cast<std::uint8_t*>(chunk), sizeof chunk, deadline);
    if (!got || *got == 0) return false;
    output_.append(chunk, *got);
  }
  return true;
}

// Waits for exit, then drains the pipe into `output_` before taking the exit code.
std::optional<std::uint32_t> ConsoleProcess::wait_exit(std::chrono::milliseconds patience) {
  if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  // What it wrote is in the pipe, unless a child of its still holds it open.
  for (;;) {
    char chunk[4096];
    // Each read gets 200 ms, so draining stops when 200 ms pass with no new data or when the pipe
    // ends.
    const auto got = detail::timed_read(errors_, reinterpret_cast<std::uint8_t*>(chunk), sizeof chunk,
                                        detail::Clock::now() + std::chrono::milliseconds(200));
    if (!got || *got == 0) break;
    output_.append(chunk, *got);
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
  return code;
}

bool ConsoleProcess::send_ctrl_c() const {
  // The macro is a wide string literal joined to the quotes at compile time. For pid 4242 the line
  // is the quoted helper path, a space and 4242.
  std::wstring command_line = L"\"" PLATFORM_SEND_CTRL_C_W L"\" " + std::to_wstring(pid_);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // The helper inherits no handles and shares our console.
  if (!::CreateProcessW(PLATFORM_SEND_CTRL_C_W, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return false;
  }
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  DWORD code = 1;
  // True only when the helper exits with 0 within 60 seconds. Failing to start it also gives
  // false.
  return ::WaitForSingleObject(process.get(), 60'000) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process.get(), &code) &&
         code == 0;
}

}  // namespace platform::testing
