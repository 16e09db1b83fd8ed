#include "platform/interrupt.hpp"

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/task_set.hpp"

namespace platform {
namespace {

bool interrupt_has_default_action() {
  struct sigaction current {};
  ::sigaction(SIGINT, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

TEST(WaitForInterrupt, EndsOnInterruptAndRestoresTheDefaultAction) {
  asio::io_context io;
  std::optional<std::expected<void, IoError>> result;
  asio::co_spawn(io, wait_for_interrupt(), [&](std::exception_ptr error, std::expected<void, IoError> value) {
    if (error) std::rethrow_exception(error);
    result = value;
  });
  io.poll();
  // Raising before the handler is in place would end the test program.
  ASSERT_FALSE(interrupt_has_default_action());
  ASSERT_FALSE(result);
  ASSERT_EQ(::raise(SIGINT), 0);
  io.run();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->has_value());
  EXPECT_TRUE(interrupt_has_default_action());
}

TEST(WaitForInterrupt, DroppedWaitRestoresTheDefaultAction) {
  asio::io_context io;
  {
    TaskSet<std::expected<void, IoError>> tasks(io.get_executor());
    tasks.spawn(wait_for_interrupt());
    io.poll();
    ASSERT_FALSE(interrupt_has_default_action());
  }
  io.run();
  EXPECT_TRUE(interrupt_has_default_action());
}

}  // namespace
}  // namespace platform
