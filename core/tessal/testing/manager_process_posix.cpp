/*
 * Starts and follows the real program for POSIX tests. The constructor spawns it with posix_spawn
 * in a process group of its own, with the plan in its environment and standard error going to a
 * non-blocking pipe. The wait methods drain that pipe into output_ through collect while they poll
 * for text, the exit or the end of the stream. ctrl_c and the destructor signal the whole group
 * through the negated pid. banner gives the line the manager is expected to print first.
 */
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "manager_process.hpp"
#include "signal_status.hpp"

extern char** environ;

namespace tessal::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environment_with_plan(const std::string& plan) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Drops any inherited plan, so the child sees exactly one FAKE_QUORVIN_PLAN; 18 is the length
    // of that prefix.
    if (std::strncmp(*entry, "FAKE_QUORVIN_PLAN=", 18) != 0) entries.emplace_back(*entry);
  }
  entries.push_back("FAKE_QUORVIN_PLAN=" + plan);
  return entries;
}

}  // namespace

ManagerProcess::ManagerProcess(const std::filesystem::path& folder, const std::string& plan,
                               const std::string& ignored) {
  int ends[2];
  // O_CLOEXEC keeps both ends out of the child; adddup2 still gives it the write end as fd 2,
  // because dup2 clears the flag on the copy.
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  errors_.reset(ends[0]);
  // The parent's copy of the write end closes when the constructor returns, so read sees end of
  // stream once the manager and every generator holding fd 2 have ended.
  platform::UniqueFd errors_write(ends[1]);
  ::fcntl(errors_.get(), F_SETFL, O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, errors_write.get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // Every signal is reset to its default and nothing is blocked, so the manager inherits none of
  // the test's settings; only env then ignores the named ones.
  sigset_t defaults;
  sigset_t empty;
  ::sigfillset(&defaults);
  ::sigemptyset(&empty);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setsigmask(&attributes, &empty);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> environment = environment_with_plan(plan);
  std::vector<char*> environment_pointers;
  for (auto& entry : environment) environment_pointers.push_back(entry.data());
  environment_pointers.push_back(nullptr);
  // env execs the manager in its own process, so pid_ stays the manager's.
  std::string program = ignored.empty() ? TESSAL_PATH : "/usr/bin/env";
  std::string ignore_option = "--ignore-signal=" + ignored;
  std::string manager = TESSAL_PATH;
  std::vector<char*> arguments = {program.data()};
  // With ignored "INT" the argument list becomes env, --ignore-signal=INT, TESSAL_PATH.
  if (!ignored.empty()) arguments.insert(arguments.end(), {ignore_option.data(), manager.data()});
  arguments.push_back(nullptr);
  const int error = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, arguments.data(),
                                  environment_pointers.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::runtime_error(std::string("cannot start tessal: ") + std::strerror(error));
}

ManagerProcess::~ManagerProcess() {
  if (pid_ <= 0) return;
  // The group outlives its leader while a generator of it runs.
  ::kill(-pid_, SIGKILL);
  // Reaps the leader only when wait_exit has not already done so.
  if (!exit_) (void)platform::testing::wait_process(pid_);
}

const std::string& ManagerProcess::output() const { return output_; }

ManagerProcess::Collected ManagerProcess::collect(int milliseconds) {
  pollfd entry{errors_.get(), POLLIN, 0};
  // A timeout or a poll error counts as Nothing; a timeout of 0 ms makes this a check that does
  // not block.
  if (::poll(&entry, 1, milliseconds) <= 0) return Collected::Nothing;
  char buffer[4096];
  const ssize_t count = ::read(errors_.get(), buffer, sizeof buffer);
  if (count == 0) return Collected::End;
  // The pipe is non-blocking, so a read with nothing there fails and counts as Nothing too.
  if (count < 0) return Collected::Nothing;
  output_.append(buffer, static_cast<std::size_t>(count));
  return Collected::Data;
}

bool ManagerProcess::wait_for_output(const std::string& text) {
  const auto deadline = Clock::now() + platform::testing::kPatience;
  while (output_.find(text) == std::string::npos) {
    // collect waits at most 100 ms, so the deadline is checked at least that often.
    if (Clock::now() > deadline || collect(100) == Collected::End) return output_.find(text) != std::string::npos;
  }
  return true;
}

std::optional<int> ManagerProcess::wait_exit(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (!exit_) {
    (void)collect(0);
    // A zero timeout turns this into a poll; the pipe is drained on each round, so a full pipe
    // cannot hold up the manager's writes while it is being waited for.
    exit_ = platform::testing::wait_process(pid_, std::chrono::milliseconds(0));
    if (exit_ || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!exit_) return std::nullopt;
  // Everything it wrote is in the pipe by now; a generator it left behind
  // may still hold the pipe open, so read only what is there.
  while (collect(0) == Collected::Data) {
  }
  return exit_;
}

bool ManagerProcess::wait_for_output_end() {
  const auto deadline = Clock::now() + platform::testing::kPatience;
  while (collect(100) != Collected::End) {
    if (Clock::now() > deadline) return false;
  }
  return true;
}

void ManagerProcess::collect_for(std::chrono::milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    // Rounds the rest up: 0.4 ms left becomes 1 ms rather than 0, so the last poll waits instead
    // of spinning.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (collect(static_cast<int>(left.count())) == Collected::End) return;
  }
}

bool ManagerProcess::wait_catching_interrupt() const {
  // Each poll reads /proc again; the bit appears once the manager has installed its SIGINT
  // handler.
  return eventually([&] { return catches_signal(pid_, SIGINT); });
}

// Waiting first keeps a group SIGINT from ending the manager by default before its handler exists;
// the negated pid addresses the whole group.
bool ManagerProcess::ctrl_c() { return wait_catching_interrupt() && ::kill(-pid_, SIGINT) == 0; }

std::string banner() {
  const passwd* entry = ::getpwuid(::geteuid());
  const std::string user = entry != nullptr ? entry->pw_name : "unknown";
  // Builds the expected banner from the effective user's name, falling back to "unknown" when the
  // account has no passwd entry.
  return "Server running at \"@tessal_" + user + ".sock\"\n";
}

}  // namespace tessal::testing
