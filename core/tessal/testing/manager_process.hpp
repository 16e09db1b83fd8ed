#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform_testing/processes.hpp"

#if defined(_WIN32)
#include <memory>

#include "platform_testing/console_process.hpp"
#else
#include <sys/types.h>

#include "platform/unique_fd.hpp"
#endif

namespace tessal::testing {

// The real tessal program, started in `folder` with FAKE_QUORVIN_PLAN set to
// `plan`, as a terminal starts it: on POSIX in a process group of its own
// (so that a group signal reaches it and its generator, as a terminal's
// Ctrl-C would, but not the test), with every signal at its default but
// those that `ignored` names in env's --ignore-signal form ("INT,CHLD"),
// which start ignored, as a launcher may leave them; on Windows in a console
// of its own (`ignored` must be empty). Its standard error is collected; its
// input and output are the null device. When the object ends, whatever is
// left of it and of the generators it started is killed (and on POSIX the
// program reaped).
class ManagerProcess {
 public:
  ManagerProcess(const std::filesystem::path& folder, const std::string& plan, const std::string& ignored = "");
  ~ManagerProcess();
  ManagerProcess(const ManagerProcess&) = delete;
  ManagerProcess& operator=(const ManagerProcess&) = delete;

  // Collects standard error until it holds `text`: false when a minute passes
  // or the stream ends first.
  [[nodiscard]] bool wait_for_output(const std::string& text);
  [[nodiscard]] const std::string& output() const;

  // Waits up to `patience` for the exit and collects what is left of
  // standard error: the exit code, or 128 + the signal that ended it (on
  // Windows the exit code as an int); nothing when it is still running.
  [[nodiscard]] std::optional<int> wait_exit(std::chrono::milliseconds patience = platform::testing::kPatience);

  // Ctrl-C as a terminal sends it, to the manager and its generator: on
  // POSIX SIGINT to the group once the manager catches SIGINT (its Ctrl-C
  // task waits), on Windows Ctrl-C to its console. False when it could not
  // be sent.
  [[nodiscard]] bool ctrl_c();

#if !defined(_WIN32)
  [[nodiscard]] pid_t pid() const { return pid_; }

  // Collects standard error until its last writer, the program or a
  // generator, has ended: false when a minute passes first.
  [[nodiscard]] bool wait_for_output_end();

  // Collects standard error for `duration`, or until it ends.
  void collect_for(std::chrono::milliseconds duration);

  // Waits until the program catches SIGINT, that is its Ctrl-C task waits.
  [[nodiscard]] bool wait_catching_interrupt() const;

 private:
  enum class Collected { Data, Nothing, End };
  // Reads what is there, waiting at most `milliseconds` for something.
  Collected collect(int milliseconds);

  pid_t pid_ = -1;
  std::optional<int> exit_;
  platform::UniqueFd errors_;
  std::string output_;
#else
 private:
  std::unique_ptr<platform::testing::ConsoleProcess> console_;
#endif
};

// Polls `done` until it holds or a minute has passed.
[[nodiscard]] bool eventually(const std::function<bool()>& done);

// The process ids of the fake generator's runs in `folder`, in start order.
[[nodiscard]] std::vector<int> fake_runs(const std::filesystem::path& folder);

// Waits up to a minute until `folder` records `count` runs of the fake.
[[nodiscard]] bool wait_for_runs(const std::filesystem::path& folder, std::size_t count);

// Waits up to a minute until the file `path` exists and holds `text`.
[[nodiscard]] bool wait_for_file_text(const std::filesystem::path& path, const std::string& text);

// Lets a fake in `folder` that holds (or is interrupted, on Windows) go on.
void release_fake(const std::filesystem::path& folder);

// The first line of every manager: "Server running at " and this account's
// address.
[[nodiscard]] std::string banner();

}  // namespace tessal::testing
