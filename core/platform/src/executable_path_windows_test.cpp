/*
 * Checks that executable_path returns an absolute path to an existing regular file named as this
 * test program, platform_tests.exe.
 */
#include "platform/executable_path.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgram) {
  const auto path = executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->is_absolute()) << *path;
  EXPECT_EQ(path->filename(), "platform_tests.exe");
  EXPECT_TRUE(std::filesystem::is_regular_file(*path));
}

}  // namespace
}  // namespace platform
