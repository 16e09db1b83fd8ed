#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

}  // namespace tessal::testing
