// The real generator on POSIX: links and the loader.

#include "src/main_test.hpp"

namespace quorvin::testing {
namespace {

TEST(QuorvinStartUp, ResourcePathIsWhateverExistsUnderGlslCanonical) {
  struct Row {
    const char* name;
    void (*arrange)(const fs::path& root);
    const char* expected;  // relative to the folder
  };
  // A plain file named GLSL is still reported, and a GLSL link is reported as its target
  // shaders/v1. The path is resolved through links but need not be a folder, and the renderer is
  // built either way.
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

TEST(QuorvinStartUp, WithoutTheLibraryDoesNotStart) {
  // Without the library the program never reaches its own output. The first error line names
  // libkpapi.so, no [quorvin] line appears, and the exit code is neither 0 nor 1, the generator's
  // normal outcomes.
  Arranged arranged(/*with_library=*/false);
  fs::create_directory(arranged.root / "GLSL");
  auto child = start(arranged.program);
  const auto lines = child.read_stderr_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("libkpapi.so"), std::string::npos) << lines[0];
  for (const auto& line : lines) EXPECT_EQ(line.find("[quorvin]"), std::string::npos) << line;
  const auto code = child.wait();
  // wait gives no value when no exit code is available, so this check guards the dereference
  // below.
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_NE(*code, 1);
}

}  // namespace
}  // namespace quorvin::testing
