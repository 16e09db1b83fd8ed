// The runner's rows on POSIX: names as written, mode bits, exec errors.
#include <filesystem>

#include "manager_test.hpp"
#include "support.hpp"

namespace tessal::testing {

namespace fs = std::filesystem;

std::vector<CandidateRow> system_candidate_rows() {
  return {{"only with an extension", {}, {"target/debug/quorvin.exe", "target/release/quorvin.exe"}, ""}};
}

std::vector<StartFailureRow> arrange_start_failures() {
  install_file_as_quorvin(".", "debug", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  install_file_as_quorvin(".", "release", "not a program\n", fs::perms::owner_all);
  return {
      {"not executable", "./target/debug/quorvin",
       start_failed_line("./target/debug/quorvin",
                         "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }")},
      {"not a program", "./target/release/quorvin",
       start_failed_line("./target/release/quorvin", "Os { code: 8, kind: Other, message: \"Exec format error\" }")},
  };
}

}  // namespace tessal::testing
