// The tessal program on Windows, in a console of its own (as a terminal
// window starts it), with the fake generator or, from the run folder, the
// real one.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/io_error.hpp"
#include "platform/local_socket.hpp"
#include "platform/utf16.hpp"
#include "platform_testing/console_process.hpp"
#include "platform_testing/debug.hpp"
#include "platform_testing/local_client.hpp"
#include "platform_testing/temp_dir.hpp"
#include "platform_testing/wine.hpp"
#include "server.hpp"

namespace tessal {
namespace {

namespace fs = std::filesystem;
using platform::testing::ConsoleProcess;

constexpr const char* kCrashed = "quorvin crashed. Restarting...\n";
constexpr const char* kExited = "quorvin exited successfully!\n";
constexpr const char* kTerminating = "\nTerminating...\n";

using platform::testing::debug;

std::wstring wide(const std::string& text) {
  const std::u16string units = platform::utf16_from_utf8(text);
  return std::wstring(units.begin(), units.end());
}

// The first line of every manager: "Server running at " and the pipe.
std::string banner() { return "Server running at " + debug(*socket_name("tessal")) + "\n"; }

// Polls `done` until it holds or a minute has passed.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ProgramTest : public ::testing::Test {
 protected:
  const fs::path& folder() const { return folder_.path(); }

  ConsoleProcess start_manager(const std::string& plan) {
    return ConsoleProcess(TESSAL_PATH, folder(), {{L"FAKE_QUORVIN_PLAN", wide(plan)}});
  }

  // The fake generator as the same build's generator is named: quorvin.exe.
  void install_fake(const std::string& place) {
    fs::create_directories(folder() / "target" / place);
    fs::copy_file(FAKE_QUORVIN_PATH, folder() / "target" / place / "quorvin.exe");
  }

  std::vector<std::string> fake_runs() const { return lines_of(folder() / "fake_quorvin_runs"); }
  bool wait_for_runs(std::size_t count) const {
    return eventually([&] { return fake_runs().size() >= count; });
  }
  bool wait_for_fake_event(const std::string& event) const {
    return eventually([&] {
      const auto events = lines_of(folder() / "fake_quorvin_events");
      return std::find(events.begin(), events.end(), event) != events.end();
    });
  }
  void release_fake() const { std::ofstream(folder() / "release"); }

  static platform::PipeEnd connect() {
    platform::PipeEnd client = platform::testing::connect_local(socket_name("tessal")->text());
    EXPECT_TRUE(client) << "error " << ::GetLastError();
    return client;
  }

  // A client that the manager must close without a byte.
  static void expect_closed_unread(const platform::PipeEnd& client) {
    ASSERT_TRUE(platform::testing::readable_within(client.get(), 60'000));
    char byte = 0;
    DWORD count = 0;
    EXPECT_FALSE(::ReadFile(client.get(), &byte, 1, &count, nullptr));
    EXPECT_EQ(count, 0u);
  }

  static void expect_ctrl_c_ends(ConsoleProcess& manager, const std::string& output) {
    ASSERT_TRUE(manager.send_ctrl_c());
    EXPECT_EQ(manager.wait_exit(), 0u);
    EXPECT_EQ(manager.output(), output);
  }

 private:
  platform::testing::TempDir folder_;
};

TEST_F(ProgramTest, WithoutAGeneratorEndsWithQuorvinNotFoundAfterTheBanner) {
  struct Row {
    const char* name;
    const char* folder;
  };
  const Row rows[] = {
      {"nothing", nullptr},
      {"a folder in the debug place", "target/debug/quorvin"},
      {"a folder named with .exe", "target/debug/quorvin.exe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder() / "target");
    if (row.folder) fs::create_directories(folder() / row.folder);
    ConsoleProcess manager = start_manager("exit0");
    EXPECT_EQ(manager.wait_exit(), 1u);
    EXPECT_EQ(manager.output(), banner() + "Error: TessalRunner(QuorvinNotFound)\n");
  }
}

TEST_F(ProgramTest, CleanExitIsNotRestartedAndClientsAreClosedUntilCtrlC) {
  // The debug place holds a folder, so the release place is taken.
  fs::create_directories(folder() / "target/debug/quorvin");
  install_fake("release");
  ConsoleProcess manager = start_manager("exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited)) << manager.output();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const platform::PipeEnd client = connect();
    ASSERT_TRUE(client);
    expect_closed_unread(client);
  }
  expect_ctrl_c_ends(manager, banner() + kExited + kTerminating);
  EXPECT_EQ(fake_runs().size(), 1u);
}

TEST_F(ProgramTest, FailuresAreRestartedAtOnceAlsoAfterACtrlCStatus) {
  install_fake("debug");
  ConsoleProcess manager = start_manager("exit1,ctrl-c-exit,exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited)) << manager.output();
  EXPECT_EQ(manager.output(), banner() + kCrashed + kCrashed + kExited);
  EXPECT_EQ(fake_runs().size(), 3u);
  expect_ctrl_c_ends(manager, banner() + kCrashed + kCrashed + kExited + kTerminating);
}

TEST_F(ProgramTest, StartThatFailsEndsTheManagerWithCodeOne) {
  fs::create_directories(folder() / "target/debug");
  std::ofstream(folder() / "target/debug/quorvin") << "plain text\n";
  ConsoleProcess manager = start_manager("exit0");
  EXPECT_EQ(manager.wait_exit(), 1u);
  EXPECT_EQ(manager.output(), banner() + "Unable to start quorvin at \"./target/debug/quorvin\". Err=" +
                                  debug(platform::IoError::from_os(ERROR_BAD_EXE_FORMAT)) + "! Exiting...\n" +
                                  kTerminating);
}

TEST_F(ProgramTest, ClientConnectingWhileTheGeneratorRunsIsClosedOnlyAfterItExits) {
  install_fake("debug");
  ConsoleProcess manager = start_manager("hold");
  ASSERT_TRUE(wait_for_runs(1));
  const platform::PipeEnd client = connect();
  ASSERT_TRUE(client);
  EXPECT_FALSE(platform::testing::readable_within(client.get(), 500)) << "closed while the generator runs";
  release_fake();
  expect_closed_unread(client);
  ASSERT_TRUE(manager.wait_for_output(kExited));
  expect_ctrl_c_ends(manager, banner() + kExited + kTerminating);
}

TEST_F(ProgramTest, CtrlCWhileTheGeneratorRunsEndsTheManagerOnceTheGeneratorHasExited) {
  install_fake("debug");
  // The fake takes the console's Ctrl-C, then ends as Ctrl-C ends a program
  // once it is released.
  ConsoleProcess manager = start_manager("interrupted");
  ASSERT_TRUE(wait_for_runs(1));
  ASSERT_TRUE(manager.send_ctrl_c());
  ASSERT_TRUE(wait_for_fake_event("interrupted"));
  EXPECT_FALSE(manager.wait_exit(std::chrono::milliseconds(500))) << "ended while the generator runs";
  release_fake();
  EXPECT_EQ(manager.wait_exit(), 0u);
  EXPECT_EQ(manager.output(), banner() + kCrashed + kTerminating);
  EXPECT_EQ(fake_runs().size(), 1u) << "no new generator";
}

TEST_F(ProgramTest, FurtherCtrlCEndsTheManagerAtOnceAndTheGeneratorSeesItsInputEnd) {
  install_fake("debug");
  ConsoleProcess manager = start_manager("outlive");
  ASSERT_TRUE(wait_for_runs(1));
  ASSERT_TRUE(manager.send_ctrl_c());
  ASSERT_TRUE(wait_for_fake_event("interrupted"));
  ASSERT_TRUE(manager.send_ctrl_c());
  // Ended by the system's handling, with its exit code (see the platform's
  // tests), and without a line of its own.
  EXPECT_TRUE(manager.wait_exit()) << "still running";
  EXPECT_EQ(manager.output(), banner());
  EXPECT_TRUE(wait_for_fake_event("input ended"));
}

TEST_F(ProgramTest, SecondManagerOfTheAccountFailsAndTheFirstGoesOn) {
  if (platform::testing::running_under_wine()) {
    GTEST_SKIP() << platform::testing::kWineDiffers << "it does not refuse a second FILE_FLAG_FIRST_PIPE_INSTANCE";
  }
  install_fake("debug");
  ConsoleProcess first = start_manager("hold");
  ASSERT_TRUE(wait_for_runs(1));
  const platform::testing::TempDir elsewhere;
  ConsoleProcess second(TESSAL_PATH, elsewhere.path());
  EXPECT_EQ(second.wait_exit(), 1u);
  EXPECT_EQ(second.output(),
            "Error: CreateListener(IO(" + debug(platform::IoError::from_os(ERROR_ACCESS_DENIED)) + "))\n");

  // The first still holds its pipe and still serves it.
  const platform::PipeEnd client = connect();
  ASSERT_TRUE(client);
  release_fake();
  expect_closed_unread(client);
  ASSERT_TRUE(first.wait_for_output(kExited));
  expect_ctrl_c_ends(first, banner() + kExited + kTerminating);
}

// The run folder as a user copies it: the manager finds the generator, and
// the generator its kpAPI and its resource folder in the "\\?\" form.
TEST(RunFolder, StartsAWorkingManagerAndGenerator) {
  const fs::path run = TESSAL_RUN_FOLDER;
  ConsoleProcess manager(run / "tessal.exe", run);
  const std::string expected =
      banner() + "[quorvin] Started....\n[quorvin] Resource Path: " +
      debug(fs::path(L"\\\\?\\" + fs::canonical(run / "target/debug/GLSL").native())) +
      "\nThumbnailRenderer constructor called\n[quorvin] Waiting for a request....\n";
  EXPECT_TRUE(manager.wait_for_output(expected)) << manager.output();
  EXPECT_EQ(manager.output(), expected);
}

}  // namespace
}  // namespace tessal
