#include "runner_fixture.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tessal::testing {

void RunnerFixture::SetUp() {
  auto created = platform::Runtime::create();
  ASSERT_TRUE(created);
  runtime = std::move(*created);
  folder = std::make_unique<TempFolder>();
  working_directory = std::make_unique<WorkingDirectory>(folder->path());
}

void RunnerFixture::TearDown() {
  // A fake that outlived its test is ended; one that the code under test
  // reaped is not ours to wait for any more.
  for (pid_t pid : spawned_) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0) continue;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  working_directory.reset();
  folder.reset();
}

std::string RunnerFixture::unique_socket_text() {
  return "tessal_test_" + std::to_string(::getpid()) + "_" + std::to_string(++servers_) + ".sock";
}

Server RunnerFixture::make_server(const std::string& text) {
  auto listener = platform::LocalListener::bind(runtime->io().get_executor(), *platform::LocalSocketName::create(text));
  if (!listener) throw std::runtime_error("cannot bind " + text);
  return Server{std::move(*listener), "tessal"};
}

Runner RunnerFixture::make_runner(const std::filesystem::path& quorvin_path) {
  auto runner = Runner::create(*runtime, make_server(), quorvin_path);
  if (!runner) throw std::runtime_error("Runner::create failed");
  return std::move(*runner);
}

platform::Child RunnerFixture::spawn(const std::filesystem::path& program) {
  auto child = platform::Child::spawn(*runtime, program);
  if (!child) throw std::runtime_error("cannot start " + program.string());
  spawned_.push_back(child->pid());
  return std::move(*child);
}

platform::Child RunnerFixture::spawn_fake(const std::string& plan) {
  ::setenv("FAKE_QUORVIN_PLAN", plan.c_str(), 1);
  auto child = spawn(FAKE_QUORVIN_PATH);
  ::unsetenv("FAKE_QUORVIN_PLAN");
  return child;
}

std::optional<int> RunnerFixture::wait_exit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string event_name(const RunnerEvent& event) {
  static constexpr const char* kNames[] = {"NewConnection", "ProbeRequest",     "IgnoredRequest", "QuorvinStarted",
                                           "ConnectionFailed", "Terminate", "TerminateNotice"};
  return kNames[event.index()];
}

}  // namespace tessal::testing
