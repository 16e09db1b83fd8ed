/*
 * Polling helpers that tests use to watch a test folder: the fake's run log, files that come to
 * hold some text, and the release file that lets a waiting fake go on. Each wait re-checks every
 * 10 ms until it holds or kPatience has passed.
 */
#include "manager_process.hpp"

#include <fstream>
#include <iterator>
#include <thread>

namespace tessal::testing {

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + platform::testing::kPatience;
  while (!done()) {
    // done() is tried before the deadline, so a condition that already holds returns true even
    // when the check itself was slow.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<int> fake_runs(const std::filesystem::path& folder) {
  std::vector<int> pids;
  std::ifstream runs(folder / "fake_quorvin_runs");
  // A missing file or a line that is not a number ends the loop, so an absent log reads as no
  // runs.
  for (int pid; runs >> pid;) pids.push_back(pid);
  return pids;
}

bool wait_for_runs(const std::filesystem::path& folder, std::size_t count) {
  return eventually([&] { return fake_runs(folder).size() >= count; });
}

bool wait_for_file_text(const std::filesystem::path& path, const std::string& text) {
  return eventually([&] {
    std::ifstream file(path);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
  });
}

// Opening the file creates it, or empties it; the fake waits only for the file to exist.
void release_fake(const std::filesystem::path& folder) { std::ofstream(folder / "release").flush(); }

}  // namespace tessal::testing
