#include "platform/canonical_path.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>

#include "platform_testing/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(CanonicalPath, ResolvesWhatExistsInTheExtendedForm) {
  const platform::testing::TempDir temp;
  const fs::path root = temp.path();
  fs::create_directories(root / "real" / "GLSL");
  std::ofstream(root / "file") << "x";
  const fs::path extended = L"\\\\?\\" + root.native();

  struct Row {
    const char* name;
    fs::path input;
    std::optional<fs::path> expected;  // nothing: NotFound
  };
  const Row rows[] = {
      {"a folder", root / "real" / "GLSL", extended / "real" / "GLSL"},
      {"past an executable's name", root / "real" / "quorvin.exe" / ".." / "GLSL", extended / "real" / "GLSL"},
      {"dot-dot and dot", root / "real" / "GLSL" / ".." / "." / "GLSL", extended / "real" / "GLSL"},
      {"forward slashes", fs::path(root.generic_wstring() + L"/real/GLSL"), extended / "real" / "GLSL"},
      {"a file", root / "file", extended / "file"},
      {"missing", root / "real" / "missing", std::nullopt},
      {"missing folder on the way", root / "missing" / "GLSL", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto resolved = canonical_path(row.input);
    if (row.expected) {
      ASSERT_TRUE(resolved.has_value()) << resolved.error();
      EXPECT_EQ(resolved->native(), row.expected->native());
    } else {
      ASSERT_FALSE(resolved.has_value());
      EXPECT_EQ(resolved.error().kind(), IoErrorKind::NotFound) << resolved.error();
    }
  }
  EXPECT_FALSE(fs::exists(root / "real" / "missing"));
}

}  // namespace
}  // namespace platform
