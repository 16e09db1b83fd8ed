#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The fake generator's plan, on every system.
namespace tessal::testing {

// This run's entry of the comma-separated FAKE_QUORVIN_PLAN: the runs before
// it are the lines of ./fake_quorvin_runs, and the last entry repeats.
// Empty without a plan.
inline std::string planned_behaviour() {
  std::vector<std::string> entries;
  const char* plan = std::getenv("FAKE_QUORVIN_PLAN");
  std::istringstream in(plan ? plan : "");
  for (std::string entry; std::getline(in, entry, ',');) entries.push_back(entry);
  if (entries.empty()) return {};
  std::size_t earlier = 0;
  std::ifstream runs("fake_quorvin_runs");
  for (std::string line; std::getline(runs, line);) ++earlier;
  return entries[std::min(earlier, entries.size() - 1)];
}

// Appends this run's process id as a line to ./fake_quorvin_runs.
inline void record_run(unsigned long process_id) {
  std::ofstream("fake_quorvin_runs", std::ios::app) << process_id << '\n' << std::flush;
}

// The code with which a fake gives up: a test waited on it too long.
inline constexpr int kFakeFailure = 70;

// Waits until the file ./release exists (a test's release_fake); ends the
// run with kFakeFailure after a minute.
inline void wait_for_release() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists("release")) {
    if (std::chrono::steady_clock::now() > deadline) std::_Exit(kFakeFailure);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The plan entry whose run ends the way this system's programs end
// abnormally: by a signal (SIGKILL), or on Windows with the exit status of a
// Ctrl-C.
#if defined(_WIN32)
inline constexpr const char* kAbnormalEnd = "ctrl-c-exit";
#else
inline constexpr const char* kAbnormalEnd = "kill";
#endif

}  // namespace tessal::testing
