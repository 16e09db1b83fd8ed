/*
 * Tests the runner: how Runner::create picks the generator path under ./target, the one line a
 * failed start prints, how the run loop hands events from spawned tasks to the handler and when it
 * stops, and the debug forms of RunnerError. The shared rows are extended by the system's own rows
 * from system_candidate_rows and arrange_start_failures. The loop tests rely on the runner's own
 * start task failing for ./target/none/quorvin: its line is printed first and its Terminate,
 * ending as QuorvinFailed, is reached only if nothing ends the loop before it. Standard error is
 * captured with CapturedStderr.
 */
#include "manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "manager_test.hpp"
#include "platform_testing/captured_stderr.hpp"
#include "platform_testing/debug.hpp"
#include "platform_testing/system_errors.hpp"
#include "runner_fixture.hpp"

namespace tessal {
namespace {

using platform::testing::CapturedStderr;
using platform::testing::debug;
using testing::event_name;

namespace fs = std::filesystem;

// The loop's own start task, which fails where no generator is.
std::string missing_generator_line() {
  // Built from the stored path and the system's not-found error in its debug form, so the expected
  // line matches on every system.
  return testing::start_failed_line("./target/none/quorvin", platform::testing::path_not_found().form);
}

// Wraps a ready event as a task, so a row can queue events that finish ahead of the loop's own
// start task.
asio::awaitable<RunnerEvent> yield_event(RunnerEvent event) { co_return std::move(event); }

// The loop sees this as a join error whose debug form carries the message "task failed".
asio::awaitable<RunnerEvent> throw_error() {
  throw std::runtime_error("task failed");
  co_return Terminate{};
}

// Each variant prints its name; IO and Join add their cause's debug form in parentheses, so IO
// prints "IO(" plus the system's broken-pipe form plus ")".
TEST(RunnerError, DebugFormsNameTheVariantAndWrapTheCause) {
  const platform::testing::SystemError broken_pipe = platform::testing::broken_pipe();
  EXPECT_EQ(debug(RunnerError{RunnerError::IO{platform::IoError::from_os(broken_pipe.code)}}),
            "IO(" + broken_pipe.form + ")");
  EXPECT_EQ(debug(RunnerError{RunnerError::Join{platform::JoinError::cancelled(2)}}),
            "Join(JoinError::Cancelled(Id(2)))");
  EXPECT_EQ(debug(RunnerError{RunnerError::QuorvinProcess{}}), "QuorvinProcess");
  EXPECT_EQ(debug(RunnerError{RunnerError::QuorvinNotFound{}}), "QuorvinNotFound");
}

using RunnerTest = testing::RunnerFixture;

TEST_F(RunnerTest, CreateTakesTheFirstCandidateThatIsNotAFolder) {
  std::vector<testing::CandidateRow> rows = {
      {"nothing there", {}, {}, ""},
      {"debug place is a folder", {"target/debug/quorvin"}, {}, ""},
      {"folders with .exe", {"target/debug/quorvin.exe", "target/release/quorvin.exe"}, {}, ""},
      {"debug first", {}, {"target/debug/quorvin", "target/release/quorvin"}, "./target/debug/quorvin"},
      {"as written", {}, {"target/debug/quorvin"}, "./target/debug/quorvin"},
      {"folder passed over", {"target/debug/quorvin"}, {"target/release/quorvin"}, "./target/release/quorvin"},
  };
  // Rows appended here hang on the system's executable names, such as whether quorvin.exe counts
  // as quorvin.
  for (auto& row : testing::system_candidate_rows()) rows.push_back(std::move(row));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty tree, so files and folders of earlier rows cannot decide its
    // result.
    fs::remove_all("target");
    for (const auto& path : row.folders) fs::create_directories(path);
    for (const auto& path : row.files) {
      fs::create_directories(fs::path(path).parent_path());
      // An empty file is enough: only a folder in a candidate's place is passed over.
      std::ofstream{path};
    }
    // A fresh name per row, so a listener left by an earlier row cannot collide with this one.
    const std::string name = unique_socket_text();
    auto runner = Runner::create(*runtime_, make_server(name), std::nullopt);
    if (row.found.empty()) {
      // An empty `found` means no candidate qualifies, so create must fail and release its server;
      // binding the same name again below proves the listener was dropped.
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
  // The given path is taken as it stands, though nothing exists at /nowhere/quorvin.
  auto runner = Runner::create(*runtime_, make_server(), fs::path("/nowhere/quorvin"));
  ASSERT_TRUE(runner);
  EXPECT_EQ(runner->quorvin_path, fs::path("/nowhere/quorvin"));
}

// The path is printed as stored, whatever the system started.
TEST_F(RunnerTest, StartThatFailsPrintsOneLineWithThePathAsStoredAndTerminates) {
  std::vector<testing::StartFailureRow> rows = {
      {"no such file", "./target/none/quorvin", missing_generator_line()},
  };
  for (auto& row : testing::arrange_start_failures()) rows.push_back(std::move(row));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CapturedStderr errors;
    // A start that cannot run the program must resolve to Terminate with RunEnd::QuorvinFailed and
    // print exactly the row's line.
    const RunnerEvent event = run(start_quorvin(*runtime_, row.path));
    ASSERT_EQ(event_name(event), "Terminate");
    EXPECT_EQ(std::get<Terminate>(event).end, RunEnd::QuorvinFailed);
    EXPECT_EQ(errors.text(), row.line);
  }
}

TEST_F(RunnerTest, LoopHandsEachEventToItsHandlerUntilTerminateOrAJoinError) {
  // The loop's own start task fails here: its line comes first, and its
  // Terminate comes after the events added ahead of it.
  const std::string start_failed = missing_generator_line();
  struct Row {
    const char* name;
    std::vector<std::function<asio::awaitable<RunnerEvent>()>> tasks;
    std::string output;
    std::string result;
  };
  // For "terminate notice" the notice prints one line and the loop goes on, then the start task's
  // Terminate prints a second and ends as QuorvinFailed; for "terminate first" the queued
  // Terminate ends the loop as Stopped, so the notice after it is never handled.
  const Row rows[] = {
      {"ignored request", {[] { return yield_event(IgnoredRequest{}); }}, "\nTerminating...\n", "QuorvinFailed"},
      {"terminate notice",
       {[] { return yield_event(TerminateNotice{}); }},
       "\nTerminating...\n\nTerminating...\n",
       "QuorvinFailed"},
      {"probe request",
       {[] { return yield_event(ProbeRequest{}); }},
       "No transport found!\n\nTerminating...\n",
       "QuorvinFailed"},
      {"connection failed", {[] { return yield_event(ConnectionFailed{}); }}, "\nTerminating...\n", "QuorvinFailed"},
      {"terminate first",
       {[] { return yield_event(Terminate{}); }, [] { return yield_event(TerminateNotice{}); }},
       "\nTerminating...\n",
       "Stopped"},
      {"task that throws", {throw_error}, "", "Join(JoinError::Panic(Id(1), \"task failed\"))"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Runner runner = make_runner("./target/none/quorvin");
    for (const auto& task : row.tasks) runner.tasks.spawn(task());
    CapturedStderr errors;
    const auto result = run(runner.run());
    // Reduces the outcome to one string: the error's debug form, or the RunEnd as Stopped or
    // QuorvinFailed.
    EXPECT_EQ(!result ? debug(result.error()) : *result == RunEnd::Stopped ? "Stopped" : "QuorvinFailed", row.result);
    EXPECT_EQ(errors.text(), start_failed + row.output);
  }
}

TEST_F(RunnerTest, FailedGeneratorStartedHandlerEndsTheLoopAsAFailureAndLeavesTheChildRunning) {
  Runner runner = make_runner("./target/none/quorvin");
  platform::Child child = spawn_fake("stdin");
  const int pid = child.pid();
  (void)child.take_stdout();
  // Finishes ahead of the loop's own start task, which fails here.
  runner.tasks.spawn(yield_event(QuorvinStarted{std::move(child)}));

  CapturedStderr errors;
  const auto result = run(runner.run());
  EXPECT_EQ(result, RunEnd::QuorvinFailed);
  EXPECT_TRUE(errors.text().ends_with("Error running quorvin. Err=QuorvinProcess\n")) << errors.text();
  EXPECT_EQ(errors.text().find("Terminating"), std::string::npos) << errors.text();
  // Its input was closed and it was not stopped: it ends by itself.
  EXPECT_EQ(wait_exit(pid), 0);
}

}  // namespace
}  // namespace tessal
