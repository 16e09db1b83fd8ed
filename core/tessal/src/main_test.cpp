// The tessal program itself, run with a fake generator: what it does on
// every system.
#include "main_test.hpp"

#include <asio/io_context.hpp>

#include "fake_plan.hpp"
#include "platform/local_socket.hpp"
#include "platform_testing/local_client.hpp"
#include "platform_testing/system_errors.hpp"
#include "platform_testing/wine.hpp"
#include "server.hpp"

namespace tessal::testing {

// Binds the account's endpoint as a probe on a throwaway io_context. The probe is released on
// return, so each test starts with the name free and no other manager holding it.
void ProgramTest::SetUp() {
  adopt_orphans();
  asio::io_context io;
  const auto name = socket_name("tessal");
  ASSERT_TRUE(name);
  const auto probe = platform::LocalListener::bind(io.get_executor(), *name);
  ASSERT_TRUE(probe) << "another tessal of this account holds " << *name << "; stop it to run these tests ("
                     << probe.error() << ")";
  folder_ = std::make_unique<platform::testing::TempDir>();
}

// Orphans are reaped before the folder they may still run in is removed.
void ProgramTest::TearDown() {
  reap_orphans();
  folder_.reset();
}

platform::PipeEnd ProgramTest::connect() {
  // The name comes from the same "tessal" prefix that main passes, so this reaches the manager
  // under test.
  platform::PipeEnd client = platform::testing::connect_local(socket_name("tessal")->text());
  EXPECT_TRUE(client);
  return client;
}

void ProgramTest::expect_closed_unread(const platform::PipeEnd& client) {
  // Waits up to 60 000 ms for the client to become readable, then requires end of stream. This
  // means the manager closed it without writing a byte.
  ASSERT_TRUE(platform::testing::readable_within(client.get(), 60'000));
  EXPECT_TRUE(platform::testing::at_end(client.get()));
}

namespace {

TEST_F(ProgramTest, WithoutAGeneratorEndsWithQuorvinNotFoundAfterTheBanner) {
  std::vector<NotFoundRow> rows = {
      {"nothing", nullptr, nullptr},
      {"a folder in the debug place", "target/debug/quorvin", nullptr},
      {"a folder named with .exe", "target/debug/quorvin.exe", nullptr},
  };
  // POSIX adds "target/debug/quorvin.exe", which is not found because the candidates are taken
  // exactly as written.
  for (const auto& row : system_not_found_rows()) rows.push_back(row);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty target so that no earlier row's files remain.
    fs::remove_all(folder() / "target");
    if (row.folder) fs::create_directories(folder() / row.folder);
    if (row.file) install_file_as_quorvin(folder(), "debug", "", fs::perms::owner_all);
    // The file is installed under the debug place, then moved to the row's name, so only the name
    // differs from a startable file.
    if (row.file) fs::rename(folder() / "target/debug/quorvin", folder() / row.file);
    ManagerProcess manager(folder(), "exit0");
    EXPECT_EQ(manager.wait_exit(), 1);
    // Runner::create fails before run starts, so no restart or Terminating line follows the error.
    EXPECT_EQ(manager.output(), banner() + "Error: TessalRunner(QuorvinNotFound)\n");
  }
}

TEST_F(ProgramTest, SecondManagerOfTheAccountFailsAndTheFirstGoesOn) {
  if (platform::testing::running_under_wine()) {
    GTEST_SKIP() << platform::testing::kWineDiffers << "it does not refuse a second FILE_FLAG_FIRST_PIPE_INSTANCE";
  }
  install_fake_quorvin(folder(), "debug");
  // The "hold" plan keeps the fake running until release_fake.
  ManagerProcess first(folder(), "hold");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  ASSERT_TRUE(first.wait_for_output(banner()));

  const platform::testing::TempDir elsewhere;
  // The endpoint's name depends on the account, not the folder. So a different folder still
  // collides, and the bind fails inside create_listener.
  ManagerProcess second(elsewhere.path(), "exit0");
  EXPECT_EQ(second.wait_exit(), 1);
  EXPECT_EQ(second.output(), "Error: CreateListener(IO(" + platform::testing::endpoint_taken().form + "))\n");

  // The first still holds its endpoint and still serves it.
  const platform::PipeEnd client = connect();
  ASSERT_TRUE(client);
  // The client stays open until the generator exits, so releasing the fake is what lets it close.
  release_fake(folder());
  expect_closed_unread(client);
  ASSERT_TRUE(first.wait_for_output(kExited));
  ASSERT_TRUE(first.ctrl_c());
  EXPECT_EQ(first.wait_exit(), 0);
  EXPECT_EQ(first.output(), banner() + kExited + kTerminating);
}

TEST_F(ProgramTest, CleanExitIsNotRestartedAndClientsAreClosedUntilCtrlC) {
  // The debug place holds a folder, so the release place is taken.
  fs::create_directories(folder() / "target/debug/quorvin");
  install_fake_quorvin(folder(), "release");
  ManagerProcess manager(folder(), "exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited)) << manager.output();

  // Each of the three clients is closed unread, and only one run is recorded. A clean exit is
  // therefore not restarted.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const platform::PipeEnd client = connect();
    ASSERT_TRUE(client);
    expect_closed_unread(client);
  }
  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kExited + kTerminating);
  EXPECT_EQ(fake_runs(folder()).size(), 1u);
}

// A failure, and an end by a signal or, on Windows, with a Ctrl-C status.
TEST_F(ProgramTest, FailuresAreRestartedAtOnce) {
  install_fake_quorvin(folder(), "debug");
  // The plan gives three runs: two failures, each restarted at once, then a clean exit that stops
  // the restarts.
  ManagerProcess manager(folder(), std::string("exit1,") + kAbnormalEnd + ",exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited)) << manager.output();
  EXPECT_EQ(manager.output(), banner() + kCrashed + kCrashed + kExited);
  EXPECT_EQ(fake_runs(folder()).size(), 3u);
  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kCrashed + kCrashed + kExited + kTerminating);
}

TEST_F(ProgramTest, StartThatFailsEndsTheManagerWithCodeOne) {
  for (const auto& row : system_start_failure_files()) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder() / "target");
    // The row's text and permissions make a file that exists but cannot start. The expected line
    // then embeds the row's error form and ends with the Terminating line.
    install_file_as_quorvin(folder(), "debug", row.text, row.permissions);
    ManagerProcess manager(folder(), "exit0");
    EXPECT_EQ(manager.wait_exit(), 1);
    EXPECT_EQ(manager.output(), banner() + "Unable to start quorvin at \"./target/debug/quorvin\". Err=" + row.error +
                                    "! Exiting...\n" + kTerminating);
  }
}

TEST_F(ProgramTest, ClientConnectingWhileTheGeneratorRunsIsClosedOnlyAfterItExits) {
  install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "hold");
  ASSERT_TRUE(wait_for_runs(folder(), 1));
  const platform::PipeEnd client = connect();
  ASSERT_TRUE(client);
  // Nothing readable for 500 ms shows the manager holds the client while the generator runs.
  EXPECT_FALSE(platform::testing::readable_within(client.get(), 500)) << "closed while the generator runs";

  release_fake(folder());
  expect_closed_unread(client);
  EXPECT_TRUE(manager.wait_for_output(kExited));
  ASSERT_TRUE(manager.ctrl_c());
  EXPECT_EQ(manager.wait_exit(), 0);
  EXPECT_EQ(manager.output(), banner() + kExited + kTerminating);
}

}  // namespace
}  // namespace tessal::testing
