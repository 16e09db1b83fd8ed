#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/native_handle.hpp"
#include "support.hpp"

namespace tessal::testing {

inline constexpr const char* kCrashed = "quorvin crashed. Restarting...\n";
inline constexpr const char* kExited = "quorvin exited successfully!\n";
inline constexpr const char* kTerminating = "\nTerminating...\n";

// Whether a wait status is an exit with `code`.
[[nodiscard]] bool exited_with(const std::optional<int>& status, int code);

// For tests of the real tessal program: the account's endpoint must be free,
// each test gets a fresh folder, and the generators that a manager leaves
// behind become this process's to reap, which TearDown does.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_->path(); }

  // A client that the manager must close without a byte.
  static void expect_closed_unread(const platform::UniqueFd& client);

 private:
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace tessal::testing
