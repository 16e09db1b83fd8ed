// The tessal program on POSIX: signals, the way a launcher leaves them, the
// generators it leaves behind, descriptors running out, and the real
// generator.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "main_test.hpp"
#include "platform_testing/local_client.hpp"
#include "platform_testing/processes.hpp"
#include "platform_testing/sanitized.hpp"
#include "server.hpp"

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

// The descriptor that `pid` would open next.
int lowest_free_descriptor(pid_t pid) {
  std::set<int> open;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    open.insert(std::stoi(entry.path().filename().string()));
  }
  int free = 0;
  while (open.contains(free)) ++free;
  return free;
}

// The CPU time that `pid` has used, user and system, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis, from the state on;
  // utime and stime are the 12th and 13th of them.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string skipped;
  for (int i = 0; i < 11; ++i) fields >> skipped;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A queued client makes every accept fail at once while no descriptor is
// left; the manager must not spin on that, and must serve again afterwards.
// Only the soft limit moves: raising a hard one takes a privilege.
TEST_F(ProgramTest, AcceptFailingForWantOfDescriptorsIsPacedAndServingResumesOnceOneIsFree) {
  if (platform::testing::kSanitized) GTEST_SKIP() << "a sanitized process needs descriptors of its own";
  install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  // A client served shows the manager settled: the descriptors of the
  // generator's run, and of the Ctrl-C wait, are as they stay.
  const auto name = socket_name("tessal");
  expect_closed_unread(platform::testing::connect_local(name->text()));
  const pid_t pid = manager.pid();
  rlimit original{};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
  rlimit exhausted = original;
  exhausted.rlim_cur = static_cast<rlim_t>(lowest_free_descriptor(pid));
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &exhausted, nullptr), 0);

  platform::UniqueFd queued = platform::testing::connect_local(name->text());
  ASSERT_TRUE(queued);
  const std::string failure = "Connection Failed. Err=Os { code: 24, kind: Other, message: \"Too many open files\" }\n";
  ASSERT_TRUE(manager.wait_for_output(failure)) << manager.output();

  // The output is read all along: a spinning manager would otherwise stall
  // on a full pipe rather than use the processor.
  const std::size_t failures_before = count_of(manager.output(), failure);
  const double cpu_before = cpu_seconds(pid);
  const auto start = std::chrono::steady_clock::now();
  manager.collect_for(std::chrono::seconds(2));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpu_seconds(pid) - cpu_before;
  const std::size_t failures = count_of(manager.output(), failure) - failures_before;
  EXPECT_GE(failures, 1u) << "each failure is still reported and the next accept started";
  EXPECT_LE(static_cast<double>(failures), 10 * elapsed);
  EXPECT_LT(cpu, 0.05 * elapsed);

  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0);
  expect_closed_unread(queued);
  platform::UniqueFd next = platform::testing::connect_local(name->text());
  ASSERT_TRUE(next);
  expect_closed_unread(next);

  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  std::string lines;
  for (std::size_t i = count_of(manager.output(), failure); i > 0; --i) lines += failure;
  EXPECT_EQ(manager.output(), banner() + kExited + lines + kTerminating);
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
