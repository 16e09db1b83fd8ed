/*
 * Checks is_program_file against a temporary folder of files and folders, where each row names a
 * path and whether it should count.
 */
#include "platform/program_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform_testing/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(IsProgramFile, TakesTheNameAsWrittenOrWithExe) {
  const testing::TempDir temp;
  const fs::path root = temp.path();
  // An empty file is enough, since only existence and kind are checked.
  std::ofstream(root / "plain");
  std::ofstream(root / "program.exe");
  fs::create_directory(root / "folder");
  fs::create_directory(root / "folder_with");
  std::ofstream(root / "folder_with.exe");
  fs::create_directory(root / "exe_folder.exe");
  struct Row {
    const char* name;
    const char* path;
    bool expected;
  };
  // program.exe counts as itself even though program.exe.exe does not exist. exe_folder is false
  // because exe_folder.exe is a folder and exe_folder does not exist.
  const Row rows[] = {
      {"a file as written", "plain", true},
      {"a file with .exe", "program", true},
      {"the .exe named in full", "program.exe", true},
      {"a folder", "folder", false},
      {"a folder beside a file with .exe", "folder_with", true},
      {"a folder with .exe", "exe_folder", false},
      {"nothing", "missing", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(is_program_file(root / row.path), row.expected);
  }
}

}  // namespace
}  // namespace platform
