#include "platform/interrupt.hpp"

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <exception>
#include <expected>
#include <optional>

#include "platform/task_set.hpp"

namespace platform {
namespace {

TEST(WaitForInterrupt, SecondWaitWhileOneIsUnderWayFails) {
  asio::io_context io;
  TaskSet<std::expected<void, IoError>> tasks(io.get_executor());
  tasks.spawn(wait_for_interrupt());
  io.poll();
  std::optional<std::expected<void, IoError>> second;
  asio::co_spawn(io, wait_for_interrupt(), [&](std::exception_ptr error, std::expected<void, IoError> value) {
    if (error) std::rethrow_exception(error);
    second = value;
  });
  io.poll();
  ASSERT_TRUE(second);
  ASSERT_FALSE(*second);
  EXPECT_EQ(second->error().message(), "an interrupt wait is already under way");
}

}  // namespace
}  // namespace platform
