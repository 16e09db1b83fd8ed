#pragma once

// Windows only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_handle.hpp"
#include "platform_testing/child_process.hpp"

namespace platform::testing {

// A program under test in a console of its own, as if started from a
// terminal window: a Ctrl-C sent to that console reaches it and the children
// that share the console, and nothing else. It starts in `folder` with
// `environment` added to ours; its standard input and output are NUL, its
// standard error is collected. It runs in a job with all it starts: when the
// object ends, whatever of them is still running is killed.
class ConsoleProcess {
 public:
  ConsoleProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                 const std::vector<std::pair<std::wstring, std::wstring>>& environment = {});
  ~ConsoleProcess();
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  [[nodiscard]] std::uint32_t pid() const { return pid_; }

  // Collects standard error until it holds `text`; false when the patience
  // runs out or the stream ends first.
  [[nodiscard]] bool wait_for_output(const std::string& text, std::chrono::milliseconds patience = kPatience);
  [[nodiscard]] const std::string& output() const { return output_; }

  // Waits for the exit, then collects the rest of standard error; the exit
  // code, or nothing when the program is still running.
  [[nodiscard]] std::optional<std::uint32_t> wait_exit(std::chrono::milliseconds patience = kPatience);

  // Ctrl-C to the program's console, as the terminal's key sends it; false
  // when it could not be sent.
  [[nodiscard]] bool send_ctrl_c() const;

 private:
  UniqueHandle job_;
  UniqueHandle process_;
  UniqueHandle errors_;
  std::uint32_t pid_ = 0;
  std::string output_;
};

}  // namespace platform::testing
