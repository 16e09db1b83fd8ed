#pragma once

// The runner's tests: the rows in which the systems differ, one table per
// system (manager_posix_test.cpp, manager_windows_test.cpp).

#include <string>
#include <vector>

namespace tessal::testing {

// Files and folders under target/ and the generator path that
// Runner::create finds among them; empty: QuorvinNotFound.
struct CandidateRow {
  const char* name;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::string found;
};
// The rows that hang on this system's executable names.
[[nodiscard]] std::vector<CandidateRow> system_candidate_rows();

// A generator path and the line its start prints when it fails.
struct StartFailureRow {
  const char* name;
  std::string path;
  std::string line;
};
// Puts programs that cannot start under ./target and returns their rows.
[[nodiscard]] std::vector<StartFailureRow> arrange_start_failures();

// The line of a failed start of `path`, whose error has the debug form
// `error`.
[[nodiscard]] inline std::string start_failed_line(const std::string& path, const std::string& error) {
  return "Unable to start quorvin at \"" + path + "\". Err=" + error + "! Exiting...\n";
}

}  // namespace tessal::testing
