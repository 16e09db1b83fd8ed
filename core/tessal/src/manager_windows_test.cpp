// The runner's generator path, start task and generator-started handler on
// Windows, in this process, with the fake generator.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager.hpp"
#include "platform/block_on.hpp"
#include "platform/unique_handle.hpp"
#include "platform_testing/debug.hpp"
#include "platform_testing/temp_dir.hpp"
#include "support.hpp"
#include "tessal_handler.hpp"

namespace tessal {
namespace {

namespace fs = std::filesystem;
using testing::CapturedErrors;

using platform::testing::debug;

std::string event_name(const RunnerEvent& event) {
  static constexpr const char* kNames[] = {"NewConnection", "ProbeRequest",     "IgnoredRequest", "QuorvinStarted",
                                           "ConnectionFailed", "Terminate", "TerminateNotice"};
  return kNames[event.index()];
}

// A run time and a fresh working directory; every fake started is ended by
// TearDown at the latest.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = platform::Runtime::create();
    ASSERT_TRUE(created);
    runtime_ = std::move(*created);
    previous_folder_ = fs::current_path();
    fs::current_path(folder_.path());
  }

  void TearDown() override {
    for (const int pid : spawned_) {
      const platform::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
      if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process.get(), 1);
    }
    fs::current_path(previous_folder_);
  }

  Server make_server() {
    const std::string text = "tessal_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
                             std::to_string(++servers_) + ".sock";
    auto listener =
        platform::LocalListener::bind(runtime_->io().get_executor(), *platform::LocalSocketName::create(text));
    if (!listener) throw std::runtime_error("cannot bind " + text);
    return Server{std::move(*listener), "tessal"};
  }

  Runner make_runner(const fs::path& quorvin_path) {
    auto runner = Runner::create(*runtime_, make_server(), quorvin_path);
    if (!runner) throw std::runtime_error("Runner::create failed");
    return std::move(*runner);
  }

  platform::Child spawn(const fs::path& program) {
    auto child = platform::Child::spawn(*runtime_, program);
    if (!child) throw std::runtime_error("cannot start " + program.string() + ": " + debug(child.error()));
    spawned_.push_back(child->pid());
    return std::move(*child);
  }

  platform::Child spawn_fake(const std::string& plan) {
    ::SetEnvironmentVariableA("FAKE_QUORVIN_PLAN", plan.c_str());
    auto child = spawn(FAKE_QUORVIN_PATH);
    ::SetEnvironmentVariableA("FAKE_QUORVIN_PLAN", nullptr);
    return child;
  }

  template <typename T>
  T run(asio::awaitable<T> operation) {
    return platform::block_on(runtime_->io(), std::move(operation));
  }

  std::unique_ptr<platform::Runtime> runtime_;

 private:
  platform::testing::TempDir folder_;
  fs::path previous_folder_;
  std::vector<int> spawned_;
  int servers_ = 0;
};

// The same build's generator is quorvin.exe: the places as written are taken
// when that name with ".exe" is a file, and kept without it.
TEST_F(RunnerTest, CreateTakesTheFirstCandidateThatIsAFileAsWrittenOrWithExe) {
  struct Row {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::string found;  // empty: QuorvinNotFound
  };
  const Row rows[] = {
      {"nothing there", {}, {}, ""},
      {"debug place is a folder", {"target/debug/quorvin"}, {}, ""},
      {"folders with .exe", {"target/debug/quorvin.exe", "target/release/quorvin.exe"}, {}, ""},
      {"debug with .exe", {}, {"target/debug/quorvin.exe", "target/release/quorvin.exe"}, "./target/debug/quorvin"},
      {"as written", {}, {"target/debug/quorvin"}, "./target/debug/quorvin"},
      {"folder passed over", {"target/debug/quorvin"}, {"target/release/quorvin.exe"}, "./target/release/quorvin"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all("target");
    for (const auto& path : row.folders) fs::create_directories(path);
    for (const auto& path : row.files) {
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream{path};
    }
    auto runner = Runner::create(*runtime_, make_server(), std::nullopt);
    if (row.found.empty()) {
      ASSERT_FALSE(runner);
      EXPECT_EQ(debug(runner.error()), "QuorvinNotFound");
    } else {
      ASSERT_TRUE(runner);
      EXPECT_EQ(runner->quorvin_path, fs::path(row.found));
    }
  }
}

TEST_F(RunnerTest, StartThatFailsPrintsOneLineWithThePathAsStoredAndTerminates) {
  fs::create_directories("target/debug");
  std::ofstream("target/debug/quorvin.exe") << "not a program\n";
  struct Row {
    const char* name;
    std::string path;
    DWORD code;
  };
  const Row rows[] = {
      {"no such file", "./target/none/quorvin", ERROR_PATH_NOT_FOUND},
      {"not a program, found with .exe", "./target/debug/quorvin", ERROR_BAD_EXE_FORMAT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CapturedErrors errors;
    const RunnerEvent event = run(start_quorvin(*runtime_, row.path));
    ASSERT_EQ(event_name(event), "Terminate");
    EXPECT_EQ(std::get<Terminate>(event).end, RunEnd::QuorvinFailed);
    EXPECT_EQ(errors.text(), "Unable to start quorvin at \"" + row.path + "\". Err=" +
                                 debug(platform::IoError::from_os(static_cast<int>(row.code))) + "! Exiting...\n");
  }
}

TEST_F(RunnerTest, GeneratorExitCodeDecidesTheRestart) {
  struct Row {
    const char* plan;
    std::string line;
    std::string next;
  };
  const Row rows[] = {
      {"exit0", "quorvin exited successfully!\n", "none"},
      {"exit1", "quorvin crashed. Restarting...\n", "Terminate"},
      {"ctrl-c-exit", "quorvin crashed. Restarting...\n", "Terminate"},
  };
  const TessalHandler handler;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.plan);
    // A restart fails at once here, which shows as Terminate.
    Runner runner = make_runner("./target/none/quorvin");
    CapturedErrors errors;
    ASSERT_TRUE(run(handler.on_quorvin_started(runner, spawn_fake(row.plan))));
    EXPECT_TRUE(errors.text().starts_with(row.line)) << errors.text();
    EXPECT_TRUE(runner.transport);
    auto next = run(runner.tasks.join_next());
    EXPECT_EQ(next ? (*next ? event_name(**next) : "join error") : "none", row.next);
  }
}

// The request exchange over the pipes of the real generator of this build.
TEST_F(RunnerTest, ProbeGetsTheGeneratorsFixedReplyAndAGoneGeneratorIsABrokenPipe) {
  Runner runner = make_runner("./target/none/quorvin");
  platform::Child child = spawn(QUORVIN_PATH);
  runner.transport.emplace(*child.take_stdin(), *child.take_stdout());
  const TessalHandler handler;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    CapturedErrors errors;
    run(handler.on_probe_request(runner));
    EXPECT_EQ(errors.text(),
              "Received response: ResponseEnvelope { result: Some(Response(Response { metadata: "
              "Some(MediaReference { uuid: \"\", state: None }), snapshot: [] })) }\n");
  }
  // Once the generator has gone, a request finds no reader.
  const platform::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child.pid()));
  ASSERT_TRUE(process);
  ASSERT_TRUE(::TerminateProcess(process.get(), 1));
  ASSERT_EQ(::WaitForSingleObject(process.get(), 60'000), WAIT_OBJECT_0);
  CapturedErrors errors;
  run(handler.on_probe_request(runner));
  EXPECT_EQ(errors.text(), "Error sending request. Err=IO(" + debug(platform::IoError::from_os(ERROR_NO_DATA)) + ")\n");
}

}  // namespace
}  // namespace tessal
