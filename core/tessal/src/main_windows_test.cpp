// The tessal program on Windows, in a console of its own (as a terminal
// window starts it): the console's Ctrl-C, and the run folder with the real
// generator.
#include <windows.h>

#include <chrono>

#include "main_test.hpp"
#include "platform/io_error.hpp"
#include "platform_testing/console_process.hpp"
#include "platform_testing/debug.hpp"

namespace tessal::testing {

using platform::testing::debug;

// The job of each manager ends whatever it started.
void adopt_orphans() {}
void reap_orphans() {}

std::vector<NotFoundRow> system_not_found_rows() { return {}; }

std::vector<StartFailureFile> system_start_failure_files() {
  return {
      {"not a program", "plain text\n", fs::perms::owner_all, debug(platform::IoError::from_os(ERROR_BAD_EXE_FORMAT))}};
}

namespace {

TEST_F(ProgramTest, CtrlCWhileTheGeneratorRunsEndsTheManagerOnceTheGeneratorHasExited) {
  install_fake_quorvin(folder(), "debug");
  // The fake takes the console's Ctrl-C, then ends as Ctrl-C ends a program
  // once it is released.
  ManagerProcess manager(folder(), "interrupted");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.ctrl_c());
  ASSERT_TRUE(wait_for_file_text(folder() / "fake_quorvin_events", "interrupted"));
  EXPECT_FALSE(manager.wait_exit(std::chrono::milliseconds(500))) << "ended while the generator runs";
  release_fake(folder());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kCrashed + kTerminating);
  EXPECT_EQ(fake_runs(folder()).size(), 1u) << "no new generator";
}

TEST_F(ProgramTest, FurtherCtrlCEndsTheManagerAtOnceAndTheGeneratorSeesItsInputEnd) {
  install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "outlive");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.ctrl_c());
  ASSERT_TRUE(wait_for_file_text(folder() / "fake_quorvin_events", "interrupted"));
  ASSERT_TRUE(manager.ctrl_c());
  // Ended by the system's handling, with its exit code (see the platform's
  // tests), and without a line of its own.
  EXPECT_TRUE(manager.wait_exit()) << "still running";
  EXPECT_EQ(manager.output(), banner());
  EXPECT_TRUE(wait_for_file_text(folder() / "fake_quorvin_events", "input ended"));
}

// The run folder as a user copies it: the manager finds the generator, and
// the generator its kpAPI and its resource folder in the "\\?\" form.
TEST(RunFolder, StartsAWorkingManagerAndGenerator) {
  const fs::path run = TESSAL_RUN_FOLDER;
  platform::testing::ConsoleProcess manager(run / "tessal.exe", run);
  const std::string expected = banner() + "[quorvin] Started....\n[quorvin] Resource Path: " +
                               debug(fs::path(L"\\\\?\\" + fs::canonical(run / "target/debug/GLSL").native())) +
                               "\nThumbnailRenderer constructor called\n[quorvin] Waiting for a request....\n";
  EXPECT_TRUE(manager.wait_for_output(expected)) << manager.output();
  EXPECT_EQ(manager.output(), expected);
}

}  // namespace
}  // namespace tessal::testing
