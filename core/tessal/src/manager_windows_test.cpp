// The runner's rows on Windows: the same build's generator is quorvin.exe,
// and a place as written is taken when that name with ".exe" is a file.
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "manager_test.hpp"
#include "platform/io_error.hpp"
#include "platform_testing/debug.hpp"

namespace tessal::testing {

namespace fs = std::filesystem;

std::vector<CandidateRow> system_candidate_rows() {
  return {
      {"debug with .exe", {}, {"target/debug/quorvin.exe", "target/release/quorvin.exe"}, "./target/debug/quorvin"},
      {"folder passed over for .exe",
       {"target/debug/quorvin"},
       {"target/release/quorvin.exe"},
       "./target/release/quorvin"},
  };
}

std::vector<StartFailureRow> arrange_start_failures() {
  fs::create_directories("target/debug");
  std::ofstream("target/debug/quorvin.exe") << "not a program\n";
  return {{"not a program, found with .exe", "./target/debug/quorvin",
           start_failed_line("./target/debug/quorvin",
                             platform::testing::debug(platform::IoError::from_os(ERROR_BAD_EXE_FORMAT)))}};
}

}  // namespace tessal::testing
