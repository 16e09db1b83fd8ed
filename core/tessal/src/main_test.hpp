#pragma once

// What the tests of the tessal program itself share, on every system; the
// rows and tests in which the systems differ are in main_posix_test.cpp and
// main_windows_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "manager_process.hpp"
#include "platform/native_handle.hpp"
#include "platform_testing/temp_dir.hpp"
#include "support.hpp"

namespace tessal::testing {

namespace fs = std::filesystem;

inline constexpr const char* kCrashed = "quorvin crashed. Restarting...\n";
inline constexpr const char* kExited = "quorvin exited successfully!\n";
inline constexpr const char* kTerminating = "\nTerminating...\n";

// A fresh folder for the manager to start in, with this account's endpoint
// free.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const fs::path& folder() const { return folder_->path(); }

  // A client of the account's endpoint.
  static platform::PipeEnd connect();
  // A client that the manager must close without a byte.
  static void expect_closed_unread(const platform::PipeEnd& client);

  std::unique_ptr<platform::testing::TempDir> folder_;
};

// Per system: makes the generators that a manager leaves behind ours to
// reap (POSIX), and reaps them at the end of a test.
void adopt_orphans();
void reap_orphans();

// Folders and files under the folder that hold no generator to start.
struct NotFoundRow {
  const char* name;
  const char* folder;
  const char* file;
};
// The rows that hang on this system's executable names.
[[nodiscard]] std::vector<NotFoundRow> system_not_found_rows();

// A file in the generator's place that cannot start, and the debug form of
// the error its start fails with.
struct StartFailureFile {
  const char* name;
  std::string text;
  fs::perms permissions;
  std::string error;
};
[[nodiscard]] std::vector<StartFailureFile> system_start_failure_files();

}  // namespace tessal::testing
