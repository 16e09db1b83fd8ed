/*
 * Tests the POSIX canonical_path on a temporary tree holding a folder, a file and a directory
 * link. Each table row names an input and either its resolved path or NotFound, and the tree must
 * gain no entry.
 */
#include "platform/canonical_path.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform_testing/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(CanonicalPath, ResolvesWhatExistsAndCreatesNothing) {
  const platform::testing::TempDir temp;
  // The temporary folder may itself be reached through a link, so the expected paths build on its
  // canonical form and compare equal to what realpath returns.
  const fs::path root = fs::canonical(temp.path());
  fs::create_directories(root / "real" / "GLSL");
  std::ofstream(root / "file") << "x";
  fs::create_directory_symlink(root / "real", root / "link");

  struct Row {
    const char* name;
    fs::path input;
    std::optional<fs::path> expected;  // nothing: NotFound
  };
  const Row rows[] = {
      {"folder through a link", root / "link" / "GLSL", root / "real" / "GLSL"},
      {"dot-dot and dot", root / "real" / "GLSL" / ".." / "." / "GLSL", root / "real" / "GLSL"},
      {"a file", root / "file", root / "file"},
      {"missing", root / "real" / "missing", std::nullopt},
      {"missing behind a link", root / "link" / "missing" / "GLSL", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto resolved = canonical_path(row.input);
    if (row.expected) {
      ASSERT_TRUE(resolved.has_value()) << resolved.error();
      EXPECT_EQ(*resolved, *row.expected);
    } else {
      ASSERT_FALSE(resolved.has_value());
      EXPECT_EQ(resolved.error().kind(), IoErrorKind::NotFound);
    }
  }
  // Resolving a missing path creates nothing.
  EXPECT_FALSE(fs::exists(root / "real" / "missing"));
}

// A regular file used as a folder fails with the raw OS code ENOTDIR, so this case is checked
// apart from the NotFound rows.
TEST(CanonicalPath, AFileIsNoFolder) {
  const platform::testing::TempDir temp;
  std::ofstream(temp.path() / "file") << "x";
  const auto resolved = canonical_path(temp.path() / "file" / "GLSL");
  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error().os_code(), ENOTDIR);
}

}  // namespace
}  // namespace platform
