// The real generator, started on real pipes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform_testing/child_process.hpp"
#include "platform_testing/temp_dir.hpp"

namespace quorvin {
namespace {

namespace fs = std::filesystem;
using platform::testing::ChildProcess;
using platform::testing::TempDir;

const fs::path kQuorvin = QUORVIN_PATH;
const fs::path kKpapi = KPAPI_PATH;

constexpr const char* kStarted = "[quorvin] Started....";
constexpr const char* kConstructorLine = "ThumbnailRenderer constructor called";

std::string resource_line(const fs::path& path) {
  std::ostringstream line;
  line << "[quorvin] Resource Path: " << path;
  return line.str();
}

ChildProcess start(const fs::path& program, const std::vector<std::string>& arguments = {}) {
  return ChildProcess::start(program.string(), arguments);
}

std::vector<std::string> first_lines(ChildProcess& child, std::size_t count) {
  std::vector<std::string> lines;
  while (lines.size() < count) {
    auto line = child.read_stderr_line();
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  return lines;
}

// Copies of the generator, arranged in a folder of their own.
struct Arranged {
  TempDir dir;
  fs::path program = dir.path() / "quorvin";
  fs::path root = fs::canonical(dir.path());

  explicit Arranged(bool with_library = true) {
    fs::copy_file(kQuorvin, program);
    if (with_library) fs::copy_file(kKpapi, dir.path() / kKpapi.filename());
  }
};

TEST(QuorvinStartUp, AnnouncesItselfResolvesGlslBesideItAndBuildsTheRenderer) {
  const std::vector<std::vector<std::string>> argument_sets = {{}, {"--help", "GLSL"}};
  for (const auto& arguments : argument_sets) {
    SCOPED_TRACE(arguments.size());
    auto child = start(kQuorvin, arguments);
    const auto expected_path = fs::canonical(kQuorvin.parent_path() / "GLSL");
    EXPECT_EQ(first_lines(child, 3),
              (std::vector<std::string>{kStarted, resource_line(expected_path), kConstructorLine}));
  }
}

TEST(QuorvinStartUp, ResourcePathIsWhateverExistsUnderGlslCanonical) {
  struct Row {
    const char* name;
    void (*arrange)(const fs::path& root);
    const char* expected;  // relative to the folder
  };
  const Row rows[] = {
      {"a file", [](const fs::path& root) { std::ofstream(root / "GLSL") << "not a folder"; }, "GLSL"},
      {"a link to a folder",
       [](const fs::path& root) {
         fs::create_directories(root / "shaders" / "v1");
         fs::create_directory_symlink(root / "shaders" / "v1", root / "GLSL");
       },
       "shaders/v1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Arranged arranged;
    row.arrange(arranged.root);
    auto child = start(arranged.program);
    EXPECT_EQ(first_lines(child, 3),
              (std::vector<std::string>{kStarted, resource_line(arranged.root / row.expected), kConstructorLine}));
  }
}

TEST(QuorvinStartUp, WithoutGlslEndsAtOnceWithoutARenderer) {
  Arranged arranged;
  auto child = start(arranged.program);
  EXPECT_EQ(child.read_stderr_lines(),
            (std::vector<std::string>{
                kStarted, "Error: IO(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })"}));
  EXPECT_EQ(child.wait(), 1);
  EXPECT_FALSE(fs::exists(arranged.root / "GLSL"));
}

TEST(QuorvinStartUp, WithoutTheLibraryDoesNotStart) {
  Arranged arranged(/*with_library=*/false);
  fs::create_directory(arranged.root / "GLSL");
  auto child = start(arranged.program);
  const auto lines = child.read_stderr_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("libkpapi.so"), std::string::npos) << lines[0];
  for (const auto& line : lines) EXPECT_EQ(line.find("[quorvin]"), std::string::npos) << line;
  const auto code = child.wait();
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  EXPECT_NE(*code, 1);
}

}  // namespace
}  // namespace quorvin
