#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "child_test.hpp"

namespace platform {
namespace {

// Ends a child the test has not reaped, so that a failing test leaves no
// process behind.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    int status;
    if (::waitpid(pid, &status, WNOHANG) != 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
};

using child_test::ChildTest;

TEST_F(ChildTest, ExitStatusIsTheCodeOrOneHundredTwentyEightPlusTheSignal) {
  struct Row {
    const char* name;
    std::string mode;
    std::uint32_t status;
  };
  const Row rows[] = {
      {"success", "exit:0", 0},         {"failure", "exit:1", 1},    {"highest", "exit:255", 255},
      {"terminated", "signal:15", 143}, {"killed", "signal:9", 137}, {"interrupted", "signal:2", 130},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Child child = spawn_helper(row.mode);
    Reaper reaper{child.pid()};
    EXPECT_EQ(wait(child), row.status);
  }
}

TEST_F(ChildTest, PipesCarryBytesAndWaitingClosesAStandardInputStillHeld) {
  Child child = spawn_helper("echo");
  Reaper reaper{child.pid()};
  std::optional<PipeStream> output = child.take_stdout();
  ASSERT_TRUE(output);
  EXPECT_FALSE(child.take_stdout());
  // The echo ends only once its input does.
  EXPECT_EQ(wait(child), 0u);
  EXPECT_EQ(read_all(*output), "");
}

TEST_F(ChildTest, TakenPipesCarryBytesBothWays) {
  Child child = spawn_helper("echo");
  Reaper reaper{child.pid()};
  std::optional<PipeStream> input = child.take_stdin();
  std::optional<PipeStream> output = child.take_stdout();
  ASSERT_TRUE(input && output);
  const std::string text = "ping";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(block_on(runtime_->io(), input->write_some(bytes)), 4u);
  input.reset();
  EXPECT_EQ(read_all(*output), "ping");
  EXPECT_EQ(wait(child), 0u);
}

// Descriptors that this test program itself inherited without close-on-exec
// pass on to every child; the spawn must add none of its own.
std::string inheritable_descriptors() {
  std::string fds;
  for (int fd = 3; fd < 1024; ++fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags != -1 && (flags & FD_CLOEXEC) == 0) fds += (fds.empty() ? "" : ",") + std::to_string(fd);
  }
  return fds;
}

TEST_F(ChildTest, ChildGetsOnlyItsPipesAndTheDefaultBrokenPipeAction) {
  struct sigaction ours {};
  ::sigaction(SIGPIPE, nullptr, &ours);
  ASSERT_EQ(ours.sa_handler, SIG_IGN) << "the run time ignores SIGPIPE in this process";
  Child child = spawn_helper("report");
  Reaper reaper{child.pid()};
  std::optional<PipeStream> output = child.take_stdout();
  EXPECT_EQ(read_all(*output), "fds=" + inheritable_descriptors() + " sigpipe=dfl\n");
  EXPECT_EQ(wait(child), 0u);
}

// The signals that /proc/<pid>/status lists in `field` (SigIgn, SigBlk...):
// bit n - 1 stands for signal n. glibc's own two signals (32 and 33), which
// no program names and which its posix_spawn leaves ignored in every child,
// are left out.
std::uint64_t signal_mask(pid_t pid, const std::string& field) {
  constexpr std::uint64_t kLibcSignals = std::uint64_t{3} << 31;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1), nullptr, 16) & ~kLibcSignals;
  }
  ADD_FAILURE() << field << " missing for " << pid;
  return 0;
}

// Sets `handler` for each signal while the object lives.
class Dispositions {
 public:
  Dispositions(std::initializer_list<int> signals, void (*handler)(int)) {
    for (const int number : signals) {
      struct sigaction action {};
      action.sa_handler = handler;
      struct sigaction old {};
      ::sigaction(number, &action, &old);
      saved_.emplace_back(number, old);
    }
  }
  ~Dispositions() {
    for (const auto& [number, old] : saved_) ::sigaction(number, &old, nullptr);
  }
  Dispositions(const Dispositions&) = delete;
  Dispositions& operator=(const Dispositions&) = delete;

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
};

// What a launcher may leave ignored (a background job's SIGINT and SIGQUIT,
// nohup's SIGHUP...) or blocked reaches no child of ours.
TEST_F(ChildTest, ChildStartsWithEverySignalAtItsDefaultWhateverWeIgnoreOrBlock) {
  sigset_t blocked;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGUSR2);
  sigset_t old_mask;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask), 0);
  std::optional<Child> child;
  {
    const Dispositions ignored({SIGINT, SIGQUIT, SIGPIPE, SIGCHLD, SIGTERM, SIGHUP, SIGUSR1}, SIG_IGN);
    ASSERT_NE(signal_mask(::getpid(), "SigIgn"), 0u);
    child.emplace(spawn_helper("echo"));
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  Reaper reaper{child->pid()};
  EXPECT_EQ(signal_mask(child->pid(), "SigIgn"), 0u);
  EXPECT_EQ(signal_mask(child->pid(), "SigBlk"), 0u);
  EXPECT_EQ(wait(*child), 0u);
}

// Started with SIGCHLD ignored, the kernel would reap our children before
// Child::wait could.
TEST_F(ChildTest, RuntimePutsAnIgnoredChildSignalBackAndTheExitIsSeen) {
  const Dispositions ignored({SIGCHLD}, SIG_IGN);
  auto runtime = Runtime::create();
  ASSERT_TRUE(runtime);
  struct sigaction action {};
  ::sigaction(SIGCHLD, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  Child child = spawn_helper("exit:3");
  Reaper reaper{child.pid()};
  EXPECT_EQ(wait(child), 3u);
}

TEST_F(ChildTest, ReleasingTheObjectLeavesTheChildRunning) {
  pid_t pid;
  {
    Child child = spawn_helper("echo");
    pid = child.pid();
  }
  // Its input closed with the object; it ends by itself, not by a signal.
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ChildTest, ProgramThatCannotBeExecutedFailsTheSpawn) {
  char folder_template[] = "/tmp/process_test_XXXXXX";
  ASSERT_NE(::mkdtemp(folder_template), nullptr);
  const std::filesystem::path folder = folder_template;
  const auto not_executable = folder / "not_executable";
  const auto not_a_program = folder / "not_a_program";
  std::ofstream(not_executable) << "#!/bin/sh\nexit 0\n";
  std::ofstream(not_a_program) << "just text\n";
  ::chmod(not_a_program.c_str(), 0755);

  struct Row {
    const char* name;
    std::filesystem::path path;
    int code;
  };
  const Row rows[] = {
      {"missing", folder / "missing", ENOENT},
      {"no execute permission", not_executable, EACCES},
      {"not a program", not_a_program, ENOEXEC},
      {"a folder", folder, EACCES},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto child = Child::spawn(*runtime_, row.path);
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error(), IoError::from_os(row.code));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
