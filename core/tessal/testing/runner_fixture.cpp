/*
 * Fixture for Runner tests inside this process. SetUp adds a temporary folder on top of the
 * runtime and makes it the working directory. The helpers build servers on unique socket names,
 * runners over them, and child processes whose pids are recorded so TearDown can end any that
 * remain. TearDown restores the working directory before it removes the folder.
 */
#include "runner_fixture.hpp"

#include <stdexcept>

#include "platform_testing/debug.hpp"
#include "platform_testing/processes.hpp"

namespace tessal::testing {

void RunnerFixture::SetUp() {
  // The base SetUp runs first, so runtime_ exists before any helper uses it.
  RuntimeTest::SetUp();
  folder = std::make_unique<platform::testing::TempDir>();
  working_directory = std::make_unique<platform::testing::WorkingDirectory>(folder->path());
}

void RunnerFixture::TearDown() {
  // A fake that outlived its test is ended; on POSIX one that the code under
  // test reaped is not ours to signal any more.
  for (const int pid : spawned_) platform::testing::end_process(pid);
  // The old working directory is restored before the folder it points into is deleted.
  working_directory.reset();
  folder.reset();
}

std::string RunnerFixture::unique_socket_text() {
  // The pid and a counter per fixture, as in tessal_test_4242_1.sock and then _2, keep names apart
  // across test processes and across servers.
  return "tessal_test_" + std::to_string(platform::testing::own_process_id()) + "_" + std::to_string(++servers_) +
         ".sock";
}

Server RunnerFixture::make_server(const std::string& text) {
  auto listener = platform::LocalListener::bind(runtime_->io().get_executor(),
                                                *platform::LocalSocketName::create(text));
  if (!listener) throw std::runtime_error("cannot bind " + text + ": " + platform::testing::debug(listener.error()));
  return Server{std::move(*listener), "tessal"};
}

Runner RunnerFixture::make_runner(const std::filesystem::path& quorvin_path) {
  auto runner = Runner::create(*runtime_, make_server(), quorvin_path);
  if (!runner) throw std::runtime_error("Runner::create failed");
  return std::move(*runner);
}

platform::Child RunnerFixture::spawn(const std::filesystem::path& program) {
  auto child = platform::Child::spawn(*runtime_, program);
  if (!child)
    throw std::runtime_error("cannot start " + program.string() + ": " + platform::testing::debug(child.error()));
  // The pid is recorded so that TearDown can end the child if the test leaves it running.
  spawned_.push_back(child->pid());
  return std::move(*child);
}

platform::Child RunnerFixture::spawn_fake(const std::string& plan) {
  // The plan is set only around the spawn and then cleared, so it does not stay in this process's
  // environment for later spawns.
  platform::testing::set_environment("FAKE_QUORVIN_PLAN", plan);
  auto child = spawn(FAKE_QUORVIN_PATH);
  platform::testing::set_environment("FAKE_QUORVIN_PLAN", std::nullopt);
  return child;
}

std::optional<int> RunnerFixture::wait_exit(int pid) { return platform::testing::wait_process(pid); }

std::string event_name(const RunnerEvent& event) {
  static constexpr const char* kNames[] = {"NewConnection",    "ProbeRequest", "IgnoredRequest", "QuorvinStarted",
                                           "ConnectionFailed", "Terminate",    "TerminateNotice"};
  // index() picks a name by position, so kNames follows the order of the variant's alternatives.
  return kNames[event.index()];
}

}  // namespace tessal::testing
