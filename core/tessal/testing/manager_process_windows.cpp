/*
 * Windows side of ManagerProcess, which hands everything to a ConsoleProcess that runs the program
 * in a console of its own with FAKE_QUORVIN_PLAN set. Output, exit waits and Ctrl-C all go through
 * that object, and destroying console_ is all the destructor does.
 */
#include "manager_process.hpp"

#include <stdexcept>

#include "platform/utf16.hpp"
#include "platform_testing/debug.hpp"
#include "server.hpp"

namespace tessal::testing {
namespace {

std::wstring wide(const std::string& text) {
  const std::u16string units = platform::utf16_from_utf8(text);
  // Copies each UTF-16 unit into a wchar_t, which holds UTF-16 on Windows.
  return std::wstring(units.begin(), units.end());
}

}  // namespace

ManagerProcess::ManagerProcess(const std::filesystem::path& folder, const std::string& plan,
                               const std::string& ignored) {
  // Ignored signals are a POSIX launcher setting, so any request for them is refused at once.
  if (!ignored.empty()) throw std::logic_error("no ignored signals on Windows");
  console_ = std::make_unique<platform::testing::ConsoleProcess>(
      TESSAL_PATH, folder, std::vector<std::pair<std::wstring, std::wstring>>{{L"FAKE_QUORVIN_PLAN", wide(plan)}});
}

ManagerProcess::~ManagerProcess() = default;

const std::string& ManagerProcess::output() const { return console_->output(); }

bool ManagerProcess::wait_for_output(const std::string& text) { return console_->wait_for_output(text); }

std::optional<int> ManagerProcess::wait_exit(std::chrono::milliseconds patience) {
  const auto code = console_->wait_exit(patience);
  if (!code) return std::nullopt;
  // The code is cast to int as it is, with no 128 + signal mapping as on POSIX.
  return static_cast<int>(*code);
}

bool ManagerProcess::ctrl_c() { return console_->send_ctrl_c(); }

// The pipe's name as the manager prints it.
std::string banner() { return "Server running at " + platform::testing::debug(*socket_name("tessal")) + "\n"; }

}  // namespace tessal::testing
