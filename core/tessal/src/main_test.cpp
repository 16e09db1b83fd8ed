// The tessal program itself, run with a fake generator.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "manager_process.hpp"
#include "platform/local_socket.hpp"
#include "platform_testing/local_client.hpp"
#include "server.hpp"
#include "support.hpp"

namespace tessal {
namespace {

namespace fs = std::filesystem;
using testing::banner;
using testing::ManagerProcess;

constexpr const char* kCrashed = "quorvin crashed. Restarting...\n";
constexpr const char* kExited = "quorvin exited successfully!\n";
constexpr const char* kTerminating = "\nTerminating...\n";

bool exited_with(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Generators that a manager leaves behind become ours to reap.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    asio::io_context io;
    const auto name = socket_name("tessal");
    ASSERT_TRUE(name);
    const auto probe = platform::LocalListener::bind(io.get_executor(), *name);
    ASSERT_TRUE(probe) << "another tessal of this account holds " << *name
                       << "; stop it to run these tests (" << probe.error() << ")";
    folder_ = std::make_unique<testing::TempFolder>();
  }

  void TearDown() override {
    // Every manager object has killed its group; collect the orphans.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status;
    while (::waitpid(-1, &status, WNOHANG) >= 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    folder_.reset();
  }

  const fs::path& folder() const { return folder_->path(); }

  // A client that the manager must close without a byte.
  static void expect_closed_unread(const platform::UniqueFd& client) {
    ASSERT_TRUE(platform::testing::readable_within(client.get(), 60'000));
    char byte = 0;
    EXPECT_EQ(::read(client.get(), &byte, 1), 0);
  }

  std::unique_ptr<testing::TempFolder> folder_;
};

TEST_F(ProgramTest, WithoutAGeneratorEndsWithQuorvinNotFoundAfterTheBanner) {
  struct Row {
    const char* name;
    const char* folder;
    const char* file;
  };
  const Row rows[] = {
      {"nothing", nullptr, nullptr},
      {"a folder in the debug place", "target/debug/quorvin", nullptr},
      {"only under another name", nullptr, "target/debug/quorvin.exe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder() / "target");
    if (row.folder) fs::create_directories(folder() / row.folder);
    if (row.file) testing::install_file_as_quorvin(folder(), "debug", "", fs::perms::owner_all);
    if (row.file) fs::rename(folder() / "target/debug/quorvin", folder() / row.file);
    ManagerProcess manager(folder(), "exit0");
    EXPECT_TRUE(exited_with(manager.wait_exit(), 1));
    EXPECT_EQ(manager.output(), banner() + "Error: TessalRunner(QuorvinNotFound)\n");
  }
}

TEST_F(ProgramTest, SecondManagerOfTheAccountFailsAndTheFirstGoesOn) {
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess first(folder(), "hold");
  ASSERT_TRUE(testing::wait_for_runs(folder(), 1));
  ASSERT_TRUE(first.wait_for_output(banner()));

  testing::TempFolder elsewhere;
  ManagerProcess second(elsewhere.path(), "exit0");
  EXPECT_TRUE(exited_with(second.wait_exit(), 1));
  EXPECT_EQ(second.output(),
            "Error: CreateListener(IO(Os { code: 98, kind: AddrInUse, message: \"Address already in use\" }))\n");

  // The first still holds its endpoint and still serves it.
  const auto name = socket_name("tessal");
  platform::UniqueFd client = platform::testing::connect_local(name->text());
  ASSERT_TRUE(client);
  ASSERT_EQ(::kill(testing::fake_runs(folder()).at(0), SIGUSR1), 0);
  expect_closed_unread(client);
  ASSERT_TRUE(first.wait_catching_interrupt());
  first.interrupt_group();
  EXPECT_TRUE(exited_with(first.wait_exit(), 0));
  EXPECT_EQ(first.output(), banner() + kExited + kTerminating);
}

TEST_F(ProgramTest, CleanExitIsNotRestartedAndClientsAreClosedUntilCtrlC) {
  // The debug place holds a folder, so the release place is taken.
  fs::create_directories(folder() / "target/debug/quorvin");
  testing::install_fake_quorvin(folder(), "release");
  ManagerProcess manager(folder(), "exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited));

  const auto name = socket_name("tessal");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    platform::UniqueFd client = platform::testing::connect_local(name->text());
    ASSERT_TRUE(client);
    expect_closed_unread(client);
  }
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
  EXPECT_EQ(manager.output(), banner() + kExited + kTerminating);
  EXPECT_EQ(testing::fake_runs(folder()).size(), 1u);
}

TEST_F(ProgramTest, FailureAndSignalAreRestartedAtOnce) {
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exit1,kill,exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited));
  EXPECT_EQ(manager.output(), banner() + kCrashed + kCrashed + kExited);
  EXPECT_EQ(testing::fake_runs(folder()).size(), 3u);
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
}

TEST_F(ProgramTest, StartThatFailsEndsTheManagerWithCodeOne) {
  struct Row {
    const char* name;
    std::string text;
    fs::perms permissions;
    std::string error;
  };
  const Row rows[] = {
      {"not executable", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write,
       "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }"},
      {"not a program", "plain text\n", fs::perms::owner_all,
       "Os { code: 8, kind: Other, message: \"Exec format error\" }"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder() / "target");
    testing::install_file_as_quorvin(folder(), "debug", row.text, row.permissions);
    ManagerProcess manager(folder(), "exit0");
    EXPECT_TRUE(exited_with(manager.wait_exit(), 1));
    EXPECT_EQ(manager.output(), banner() + "Unable to start quorvin at \"./target/debug/quorvin\". Err=" + row.error +
                                    "! Exiting...\n" + kTerminating);
  }
}

// Ignored, SIGCHLD would have the kernel reap the generator before the
// manager could see how it ended.
TEST_F(ProgramTest, LaunchedWithChildSignalIgnoredTheCleanExitIsSeen) {
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exit0", "CHLD");
  ASSERT_TRUE(manager.wait_for_output(kExited));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
  EXPECT_EQ(manager.output(), banner() + kExited + kTerminating);
  EXPECT_EQ(testing::fake_runs(folder()).size(), 1u);
}

// A background job of a script starts with SIGINT ignored; the manager
// catches it all the same, and its generator must not inherit the ignore.
TEST_F(ProgramTest, LaunchedWithInterruptIgnoredCtrlCStillEndsGeneratorAndManager) {
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exposed", "INT");
  ASSERT_TRUE(testing::wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
  EXPECT_EQ(manager.output(), banner() + kCrashed + kTerminating);
  // The manager has reaped it: nothing of the run is left.
  EXPECT_EQ(::kill(testing::fake_runs(folder()).at(0), 0), -1);
}

TEST_F(ProgramTest, CtrlCWhileTheGeneratorRunsEndsTheManagerOnceTheGeneratorHasExited) {
  testing::install_fake_quorvin(folder(), "debug");
  // The fake outlasts the manager's Ctrl-C task, then dies of the Ctrl-C.
  ManagerProcess manager(folder(), "interrupted");
  ASSERT_TRUE(testing::wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
  EXPECT_EQ(manager.output(), banner() + kCrashed + kTerminating);
  EXPECT_EQ(testing::fake_runs(folder()).size(), 1u) << "no new generator";
}

TEST_F(ProgramTest, FurtherCtrlCEndsTheManagerAtOnceAndTheGeneratorSeesItsInputEnd) {
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "outlive");
  ASSERT_TRUE(testing::wait_for_runs(folder(), 1));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  ASSERT_TRUE(testing::wait_for_file_text(folder() / "fake_quorvin_events", "released"));

  ASSERT_EQ(::kill(manager.pid(), SIGINT), 0);
  const auto status = manager.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT);
  EXPECT_EQ(manager.output(), banner());
  // Orphaned, the generator is ours now; it ends by itself with its input.
  EXPECT_TRUE(exited_with(testing::wait_child_exit(testing::fake_runs(folder()).at(0)), 0));
}

TEST_F(ProgramTest, ClientConnectingWhileTheGeneratorRunsIsClosedOnlyAfterItExits) {
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "hold");
  ASSERT_TRUE(testing::wait_for_runs(folder(), 1));
  const auto name = socket_name("tessal");
  platform::UniqueFd client = platform::testing::connect_local(name->text());
  ASSERT_TRUE(client);
  EXPECT_FALSE(platform::testing::readable_within(client.get(), 500)) << "closed while the generator runs";

  ASSERT_EQ(::kill(testing::fake_runs(folder()).at(0), SIGUSR1), 0);
  expect_closed_unread(client);
  EXPECT_TRUE(manager.wait_for_output(kExited));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
  EXPECT_EQ(manager.output(), banner() + kExited + kTerminating);
}

// The way a developer runs it: a folder whose target/debug holds the real
// generator. A terminal's Ctrl-C reaches both at once, and the generator dies
// of it at once; the manager must still end rather than keep a new one.
TEST_F(ProgramTest, RealGeneratorStartsInOrderAndCtrlCToTheGroupEndsBoth) {
  testing::install_real_quorvin(folder());
  std::ostringstream resource_line;
  resource_line << "[quorvin] Resource Path: " << fs::canonical(folder() / "target/debug/GLSL") << "\n";
  const std::string waiting = "[quorvin] Waiting for a request....\n";
  const std::string start_up = banner() + "[quorvin] Started....\n" + resource_line.str() +
                               "ThumbnailRenderer constructor called\n" + waiting;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ManagerProcess manager(folder(), "");
    ASSERT_TRUE(manager.wait_for_output(waiting)) << manager.output();
    ASSERT_TRUE(manager.wait_catching_interrupt());
    manager.interrupt_group();
    ASSERT_TRUE(exited_with(manager.wait_exit(), 0)) << manager.output();
    EXPECT_TRUE(manager.wait_for_output_end()) << "a generator is left";
    ASSERT_EQ(manager.output(), start_up + kCrashed + kTerminating);
  }
}

}  // namespace
}  // namespace tessal
