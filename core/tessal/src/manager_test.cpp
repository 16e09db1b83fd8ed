#include "manager.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform_testing/debug.hpp"
#include "runner_fixture.hpp"
#include "support.hpp"

namespace tessal {
namespace {

using testing::CapturedErrors;
using testing::event_name;

namespace fs = std::filesystem;

using platform::testing::debug;

asio::awaitable<RunnerEvent> yield_event(RunnerEvent event) { co_return std::move(event); }

asio::awaitable<RunnerEvent> throw_error() {
  throw std::runtime_error("task failed");
  co_return Terminate{};
}

TEST(RunnerError, DebugFormsNameTheVariantAndWrapTheCause) {
  EXPECT_EQ(debug(RunnerError{RunnerError::IO{platform::IoError::from_os(EPIPE)}}),
            "IO(Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" })");
  EXPECT_EQ(debug(RunnerError{RunnerError::Join{platform::JoinError::cancelled(2)}}),
            "Join(JoinError::Cancelled(Id(2)))");
  EXPECT_EQ(debug(RunnerError{RunnerError::QuorvinProcess{}}), "QuorvinProcess");
  EXPECT_EQ(debug(RunnerError{RunnerError::QuorvinNotFound{}}), "QuorvinNotFound");
}

using RunnerTest = testing::RunnerFixture;

TEST_F(RunnerTest, CreateTakesTheFirstCandidateThatIsNotAFolder) {
  struct Row {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::string found;  // empty: QuorvinNotFound
  };
  const Row rows[] = {
      {"nothing there", {}, {}, ""},
      {"debug place is a folder", {"target/debug/quorvin"}, {}, ""},
      {"only with an extension", {}, {"target/debug/quorvin.exe", "target/release/quorvin.exe"}, ""},
      {"debug first", {}, {"target/debug/quorvin", "target/release/quorvin"}, "./target/debug/quorvin"},
      {"folder passed over", {"target/debug/quorvin"}, {"target/release/quorvin"}, "./target/release/quorvin"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all("target");
    for (const auto& path : row.folders) fs::create_directories(path);
    for (const auto& path : row.files) {
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream{path};
    }
    const std::string name = unique_socket_text();
    auto runner = Runner::create(*runtime, make_server(name), std::nullopt);
    if (row.found.empty()) {
      ASSERT_FALSE(runner);
      EXPECT_EQ(debug(runner.error()), "QuorvinNotFound");
      // The listener is gone by the time the error is seen.
      EXPECT_NO_THROW((void)make_server(name));
    } else {
      ASSERT_TRUE(runner);
      EXPECT_EQ(runner->quorvin_path, fs::path(row.found));
    }
  }
}

TEST_F(RunnerTest, CreateTakesAGivenPathWithoutAnyTest) {
  auto runner = Runner::create(*runtime, make_server(), fs::path("/nowhere/quorvin"));
  ASSERT_TRUE(runner);
  EXPECT_EQ(runner->quorvin_path, fs::path("/nowhere/quorvin"));
}

TEST_F(RunnerTest, StartThatFailsPrintsOneLineAndTerminates) {
  testing::install_file_as_quorvin(".", "debug", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  testing::install_file_as_quorvin(".", "release", "not a program\n", fs::perms::owner_all);
  struct Row {
    const char* name;
    std::string path;
    std::string line;
  };
  const Row rows[] = {
      {"no such file", "./target/none/quorvin",
       "Unable to start quorvin at \"./target/none/quorvin\". Err=Os { code: 2, kind: NotFound, message: \"No such "
       "file or directory\" }! Exiting...\n"},
      {"not executable", "./target/debug/quorvin",
       "Unable to start quorvin at \"./target/debug/quorvin\". Err=Os { code: 13, kind: PermissionDenied, message: "
       "\"Permission denied\" }! Exiting...\n"},
      {"not a program", "./target/release/quorvin",
       "Unable to start quorvin at \"./target/release/quorvin\". Err=Os { code: 8, kind: Other, message: \"Exec "
       "format error\" }! Exiting...\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CapturedErrors errors;
    const RunnerEvent event = run(start_quorvin(*runtime, row.path));
    ASSERT_EQ(event_name(event), "Terminate");
    EXPECT_EQ(std::get<Terminate>(event).end, RunEnd::QuorvinFailed);
    EXPECT_EQ(errors.text(), row.line);
  }
}

TEST_F(RunnerTest, LoopHandsEachEventToItsHandlerUntilTerminateOrAJoinError) {
  // The loop's own start task fails here: its line comes first, and its
  // Terminate comes after the events added ahead of it.
  const std::string start_failed =
      "Unable to start quorvin at \"./target/none/quorvin\". Err=Os { code: 2, kind: NotFound, message: \"No such "
      "file or directory\" }! Exiting...\n";
  struct Row {
    const char* name;
    std::vector<std::function<asio::awaitable<RunnerEvent>()>> tasks;
    std::string output;
    std::string result;
  };
  const Row rows[] = {
      {"ignored request", {[] { return yield_event(IgnoredRequest{}); }}, "\nTerminating...\n", "QuorvinFailed"},
      {"terminate notice", {[] { return yield_event(TerminateNotice{}); }}, "\nTerminating...\n\nTerminating...\n",
       "QuorvinFailed"},
      {"probe request", {[] { return yield_event(ProbeRequest{}); }}, "No transport found!\n\nTerminating...\n",
       "QuorvinFailed"},
      {"connection failed", {[] { return yield_event(ConnectionFailed{}); }}, "\nTerminating...\n",
       "QuorvinFailed"},
      {"terminate first",
       {[] { return yield_event(Terminate{}); }, [] { return yield_event(TerminateNotice{}); }},
       "\nTerminating...\n", "Stopped"},
      {"task that throws", {throw_error}, "", "Join(JoinError::Panic(Id(1), \"task failed\"))"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Runner runner = make_runner("./target/none/quorvin");
    for (const auto& task : row.tasks) runner.tasks.spawn(task());
    CapturedErrors errors;
    const auto result = run(runner.run());
    EXPECT_EQ(!result                          ? debug(result.error())
              : *result == RunEnd::Stopped ? "Stopped"
                                           : "QuorvinFailed",
              row.result);
    EXPECT_EQ(errors.text(), start_failed + row.output);
  }
}

TEST_F(RunnerTest, FailedGeneratorStartedHandlerEndsTheLoopAsAFailureAndLeavesTheChildRunning) {
  Runner runner = make_runner("./target/none/quorvin");
  platform::Child child = spawn_fake("stdin");
  const pid_t pid = child.pid();
  (void)child.take_stdout();
  // Finishes ahead of the loop's own start task, which fails here.
  runner.tasks.spawn(yield_event(QuorvinStarted{std::move(child)}));

  CapturedErrors errors;
  const auto result = run(runner.run());
  EXPECT_EQ(result, RunEnd::QuorvinFailed);
  EXPECT_TRUE(errors.text().ends_with("Error running quorvin. Err=QuorvinProcess\n")) << errors.text();
  EXPECT_EQ(errors.text().find("Terminating"), std::string::npos) << errors.text();
  // Its input was closed and it was not stopped: it ends by itself.
  const auto status = wait_exit(pid);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace tessal
