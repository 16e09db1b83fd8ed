#include "platform/user_name.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/utf16.hpp"

namespace platform {
namespace {

// Windows sets USERNAME for the account that is logged on, as Wine does for
// the user that runs it.
TEST(CurrentUserName, IsTheAccountsNameAsTheSystemGivesIt) {
  wchar_t expected[257] = {};
  ASSERT_GT(::GetEnvironmentVariableW(L"USERNAME", expected, 257), 0u);
  const std::wstring wide(expected);
  const auto name = current_user_name();
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, utf8_from_utf16(std::u16string(wide.begin(), wide.end())));
}

}  // namespace
}  // namespace platform
