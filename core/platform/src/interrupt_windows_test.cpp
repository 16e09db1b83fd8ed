#include "platform/interrupt.hpp"

#include <windows.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <optional>

#include "platform/task_set.hpp"
#include "platform_testing/console_process.hpp"
#include "platform_testing/temp_dir.hpp"
#include "platform_testing/wine.hpp"

namespace platform {
namespace {

using testing::ConsoleProcess;

// The helper in a console of its own, which a Ctrl-C can be sent to.
ConsoleProcess start_helper(const testing::TempDir& folder, const wchar_t* mode) {
  return ConsoleProcess(PLATFORM_TEST_CHILD_PATH, folder.path(), {{L"PLATFORM_TEST_CHILD", mode}});
}

// Once nothing waits, a Ctrl-C goes to the system's own handling, which ends
// the process at once (the helper would end with 4 a minute later); its exit
// code, or nothing when it did not end.
std::optional<std::uint32_t> end_by_ctrl_c(ConsoleProcess& helper) {
  EXPECT_TRUE(helper.send_ctrl_c());
  const auto code = helper.wait_exit();
  EXPECT_TRUE(code) << "still running";
  EXPECT_NE(code, 4u);
  return code;
}

TEST(WaitForInterrupt, EndsOnCtrlCAndLeavesTheNextOneToTheSystem) {
  const testing::TempDir folder;
  ConsoleProcess helper = start_helper(folder, L"ctrl-c");
  ASSERT_TRUE(helper.wait_for_output("waiting\n"));
  ASSERT_TRUE(helper.send_ctrl_c());
  ASSERT_TRUE(helper.wait_for_output("woken\n")) << helper.output();
  (void)end_by_ctrl_c(helper);
}

TEST(WaitForInterrupt, DroppedWaitLeavesCtrlCToTheSystem) {
  const testing::TempDir folder;
  ConsoleProcess helper = start_helper(folder, L"ctrl-c-drop");
  ASSERT_TRUE(helper.wait_for_output("dropped\n"));
  (void)end_by_ctrl_c(helper);
}

TEST(WaitForInterrupt, CtrlCThatTheSystemHandlesEndsTheProcessWithItsStatus) {
  if (testing::running_under_wine()) {
    GTEST_SKIP() << testing::kWineDiffers << "a Ctrl-C ends a process with exit code 0";
  }
  const testing::TempDir folder;
  ConsoleProcess helper = start_helper(folder, L"ctrl-c-drop");
  ASSERT_TRUE(helper.wait_for_output("dropped\n"));
  EXPECT_EQ(end_by_ctrl_c(helper), static_cast<std::uint32_t>(STATUS_CONTROL_C_EXIT));
}

}  // namespace
}  // namespace platform
