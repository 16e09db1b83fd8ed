#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.hpp"

namespace tessal::testing {

// The real tessal program, started in a folder and in a process group of its
// own (so that a group signal reaches it and its generator, as a terminal's
// Ctrl-C would, but not the test), with FAKE_QUORVIN_PLAN set to `plan`. Its
// standard error is collected; its input and output are /dev/null. Every
// signal starts at its default, but those that `ignored` names in env's
// --ignore-signal form ("INT,CHLD"), which start ignored, as a launcher may
// leave them. When the object ends, whatever is left of the group is killed
// and the program reaped.
class ManagerProcess {
 public:
  ManagerProcess(const std::filesystem::path& folder, const std::string& plan, const std::string& ignored = "");
  ~ManagerProcess();
  ManagerProcess(const ManagerProcess&) = delete;
  ManagerProcess& operator=(const ManagerProcess&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }

  // Collects standard error until it holds `text`: false when a minute passes
  // or the stream ends first.
  [[nodiscard]] bool wait_for_output(const std::string& text);
  [[nodiscard]] const std::string& output() const { return output_; }

  // Waits up to a minute for the exit and collects what is left of standard
  // error; the wait status, or nothing when it is still running.
  [[nodiscard]] std::optional<int> wait_exit();

  // Collects standard error until its last writer, the program or a
  // generator, has ended: false when a minute passes first.
  [[nodiscard]] bool wait_for_output_end();

  // Waits until the program catches SIGINT, that is its Ctrl-C task waits.
  [[nodiscard]] bool wait_catching_interrupt() const;

  // SIGINT to the whole group, as a terminal sends it.
  void interrupt_group() const;

 private:
  enum class Collected { Data, Nothing, End };
  // Reads what is there, waiting at most `milliseconds` for something.
  Collected collect(int milliseconds);

  pid_t pid_ = -1;
  bool reaped_ = false;
  platform::UniqueFd errors_;
  std::string output_;
};

// The process ids of the fake generator's runs in `folder`, in start order.
[[nodiscard]] std::vector<pid_t> fake_runs(const std::filesystem::path& folder);

// Waits up to a minute until `folder` records `count` runs of the fake.
[[nodiscard]] bool wait_for_runs(const std::filesystem::path& folder, std::size_t count);

// Waits up to a minute until the file `path` exists and holds `text`.
[[nodiscard]] bool wait_for_file_text(const std::filesystem::path& path, const std::string& text);

// Waits up to a minute for our child (or adopted orphan) `pid` to end; its
// wait status.
[[nodiscard]] std::optional<int> wait_child_exit(pid_t pid);

// The first line of every manager: "Server running at " and this account's
// address.
[[nodiscard]] std::string banner();

}  // namespace tessal::testing
