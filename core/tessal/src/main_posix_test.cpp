// The tessal program on POSIX: signals, the way a launcher leaves them, the
// generators it leaves behind, and the real generator.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "main_test.hpp"
#include "platform_testing/processes.hpp"

namespace tessal::testing {

void adopt_orphans() { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

void reap_orphans() {
  // Every manager object has killed its group; collect the orphans.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status;
  while (::waitpid(-1, &status, WNOHANG) >= 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<NotFoundRow> system_not_found_rows() {
  return {{"only under another name", nullptr, "target/debug/quorvin.exe"}};
}

std::vector<StartFailureFile> system_start_failure_files() {
  return {
      {"not executable", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write,
       "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }"},
      {"not a program", "plain text\n", fs::perms::owner_all,
       "Os { code: 8, kind: Other, message: \"Exec format error\" }"},
  };
}

namespace {

// Ignored, SIGCHLD would have the kernel reap the generator before the
// manager could see how it ended.
TEST_F(ProgramTest, LaunchedWithChildSignalIgnoredTheCleanExitIsSeen) {
  install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exit0", "CHLD");
  ASSERT_TRUE(manager.wait_for_output(kExited));
  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kExited + kTerminating);
  EXPECT_EQ(fake_runs(folder()).size(), 1u);
}

// A background job of a script starts with SIGINT ignored; the manager
// catches it all the same, and its generator must not inherit the ignore.
TEST_F(ProgramTest, LaunchedWithInterruptIgnoredCtrlCStillEndsGeneratorAndManager) {
  install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exposed", "INT");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kCrashed + kTerminating);
  // The manager has reaped it: nothing of the run is left.
  EXPECT_EQ(::kill(fake_runs(folder()).at(0), 0), -1);
}

TEST_F(ProgramTest, CtrlCWhileTheGeneratorRunsEndsTheManagerOnceTheGeneratorHasExited) {
  install_fake_quorvin(folder(), "debug");
  // The fake outlasts the manager's Ctrl-C task, then dies of the Ctrl-C.
  ManagerProcess manager(folder(), "interrupted");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kCrashed + kTerminating);
  EXPECT_EQ(fake_runs(folder()).size(), 1u) << "no new generator";
}

TEST_F(ProgramTest, FurtherCtrlCEndsTheManagerAtOnceAndTheGeneratorSeesItsInputEnd) {
  install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "outlive");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.ctrl_c());
  ASSERT_TRUE(wait_for_file_text(folder() / "fake_quorvin_events", "released"));

  ASSERT_EQ(::kill(manager.pid(), SIGINT), 0);
  EXPECT_EQ(manager.wait_exit(), 128 + SIGINT) << "ended by SIGINT";
  EXPECT_EQ(manager.output(), banner());
  // Orphaned, the generator is ours now; it ends by itself with its input.
  EXPECT_EQ(platform::testing::wait_process(fake_runs(folder()).at(0)), 0);
}

// The way a developer runs it: a folder whose target/debug holds the real
// generator. A terminal's Ctrl-C reaches both at once, and the generator dies
// of it at once; the manager must still end rather than keep a new one.
TEST_F(ProgramTest, RealGeneratorStartsInOrderAndCtrlCToTheGroupEndsBoth) {
  install_real_quorvin(folder());
  std::ostringstream resource_line;
  resource_line << "[quorvin] Resource Path: " << fs::canonical(folder() / "target/debug/GLSL") << "\n";
  const std::string waiting = "[quorvin] Waiting for a request....\n";
  const std::string start_up = banner() + "[quorvin] Started....\n" + resource_line.str() +
                               "ThumbnailRenderer constructor called\n" + waiting;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ManagerProcess manager(folder(), "");
    ASSERT_TRUE(manager.wait_for_output(waiting)) << manager.output();
    ASSERT_TRUE(manager.ctrl_c());
    ASSERT_EQ(manager.wait_exit(), 0) << manager.output();
    EXPECT_TRUE(manager.wait_for_output_end()) << "a generator is left";
    ASSERT_EQ(manager.output(), start_up + kCrashed + kTerminating);
  }
}

}  // namespace
}  // namespace tessal::testing
