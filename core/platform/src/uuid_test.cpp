/*
 * Checks that 64 generated UUIDs each match the lowercase version 4 pattern, with version digit 4
 * and variant 8 to b, and that all are different.
 */
#include "platform/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace platform {
namespace {

TEST(NewUuidV4Text, IsHyphenatedLowerCaseVersion4TextNewEachTime) {
  const std::regex version4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string text = new_uuid_v4_text();
    EXPECT_TRUE(std::regex_match(text, version4)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace platform
