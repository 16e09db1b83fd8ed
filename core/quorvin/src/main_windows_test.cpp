// The real generator on Windows: the extended form of its resource path and
// the loader.

#include <windows.h>

#include "src/main_test.hpp"

namespace quorvin::testing {
namespace {

TEST(QuorvinStartUp, ResourcePathIsWhateverExistsUnderGlslInTheExtendedForm) {
  struct Row {
    const char* name;
    void (*arrange)(const fs::path& root);
  };
  const Row rows[] = {
      {"a folder", [](const fs::path& root) { fs::create_directory(root / "GLSL"); }},
      {"a file", [](const fs::path& root) { std::ofstream(root / "GLSL") << "not a folder"; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Arranged arranged;
    row.arrange(arranged.dir.path());
    ASSERT_EQ(arranged.root.native().rfind(L"\\\\?\\", 0), 0u);
    auto child = start(arranged.program);
    EXPECT_EQ(first_lines(child, 3),
              (std::vector<std::string>{kStarted, resource_line(arranged.root / "GLSL"), kConstructorLine}));
  }
}

TEST(QuorvinStartUp, WithoutTheLibraryDoesNotStart) {
  Arranged arranged(/*with_library=*/false);
  fs::create_directory(arranged.dir.path() / "GLSL");
  // The system looks for a DLL in the working directory too, which may be
  // the build folder that holds kpapi.dll.
  const fs::path previous = fs::current_path();
  fs::current_path(arranged.dir.path());
  auto child = start(arranged.program);
  fs::current_path(previous);
  for (const auto& line : child.read_stderr_lines()) EXPECT_EQ(line.find("[quorvin]"), std::string::npos) << line;
  EXPECT_EQ(child.wait(), static_cast<int>(STATUS_DLL_NOT_FOUND));
}

}  // namespace
}  // namespace quorvin::testing
