#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "manager.hpp"
#include "platform/block_on.hpp"
#include "platform/process.hpp"
#include "platform_testing/runtime_test.hpp"
#include "platform_testing/temp_dir.hpp"

namespace tessal::testing {

// A run time, a fresh working directory and helpers to build runners and
// start fake generators in this process. Every fake it starts is ended (and
// on POSIX reaped) by TearDown at the latest.
class RunnerFixture : public platform::testing::RuntimeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A socket name of its own, apart from the account's.
  [[nodiscard]] std::string unique_socket_text();
  [[nodiscard]] Server make_server(const std::string& text);
  [[nodiscard]] Server make_server() { return make_server(unique_socket_text()); }
  [[nodiscard]] Runner make_runner(const std::filesystem::path& quorvin_path);
  // Starts `program` as the manager starts its generator.
  [[nodiscard]] platform::Child spawn(const std::filesystem::path& program);
  // Starts the fake generator with `plan` (see fake_quorvin_posix.cpp and
  // fake_quorvin_windows.cpp).
  [[nodiscard]] platform::Child spawn_fake(const std::string& plan);

  template <typename T>
  T run(asio::awaitable<T> operation) {
    return platform::block_on(runtime_->io(), std::move(operation));
  }

  // Waits (up to a minute) for our child `pid` to end on its own: its exit
  // code, or 128 + the signal that ended it; nothing when it did not end or
  // was not ours to reap.
  [[nodiscard]] std::optional<int> wait_exit(int pid);

  std::unique_ptr<platform::testing::TempDir> folder;
  std::unique_ptr<platform::testing::WorkingDirectory> working_directory;

 private:
  std::vector<int> spawned_;
  int servers_ = 0;
};

// The event's variant name, for expectations.
[[nodiscard]] std::string event_name(const RunnerEvent& event);

}  // namespace tessal::testing
