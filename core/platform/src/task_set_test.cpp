/*
 * Tests TaskSet<int> on a single-threaded io_context run through block_on. join_next returns
 * results in the order the tasks finish, then an empty value once none remain. A spawned task
 * starts only when the owner waits. A throw or an aborted wait comes back as a JoinError.
 * Releasing the set unwinds tasks that are waiting and never starts ones spawned but not run.
 */
#include "platform/task_set.hpp"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/block_on.hpp"
#include "platform_testing/debug.hpp"

namespace platform {
namespace {

// Yields to the executor `rounds` times, then returns `value`: on a single
// thread the task with fewer rounds finishes first.
asio::awaitable<int> after_rounds(int rounds, int value) {
  // Each round posts back to the executor, so another task can run; with 0 rounds it returns
  // without yielding.
  for (int i = 0; i < rounds; ++i) co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
  co_return value;
}

asio::awaitable<int> throws_runtime_error() {
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
  // The quotes in the message test that the Panic text escapes them.
  throw std::runtime_error("bad \"task\"");
}

// Waits on a timer that someone else cancels.
asio::awaitable<int> aborted_wait(asio::steady_timer& timer) {
  // The timer expires at time_point::max, so only cancel ends this wait, and the set reports that
  // as Cancelled.
  co_await timer.async_wait(asio::use_awaitable);
  co_return 0;
}

asio::awaitable<int> mark_ran(bool& ran, int value) {
  ran = true;
  co_return value;
}

// The flag turns true only when the coroutine frame is destroyed, whether the task ended or was
// dropped.
struct Guard {
  bool& flag;
  ~Guard() { flag = true; }
};

// Waits on `timer` forever; `unwound` turns true once the frame is gone.
asio::awaitable<int> guarded_wait(asio::steady_timer& timer, bool& unwound) {
  Guard guard{unwound};
  co_await timer.async_wait(asio::use_awaitable);
  co_return 1;
}

template <typename Body>
void run_coroutine(asio::io_context& io, Body body) {
  block_on(io, body());
}

using platform::testing::debug;

TEST(TaskSet, YieldsResultsInFinishOrderThenReportsEmpty) {
  asio::io_context io;
  std::vector<int> order;
  bool empty_at_end = false;
  run_coroutine(io, [&]() -> asio::awaitable<void> {
    TaskSet<int> tasks(io.get_executor());
    // Rounds 5, 1 and 3 finish in the order 1, 3, 5 rounds, giving the values 2, 3, 1.
    tasks.spawn(after_rounds(5, 1));
    tasks.spawn(after_rounds(1, 2));
    tasks.spawn(after_rounds(3, 3));
    while (auto next = co_await tasks.join_next()) order.push_back(next->value());
    empty_at_end = !(co_await tasks.join_next()).has_value();
  });
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
  EXPECT_TRUE(empty_at_end);
}

TEST(TaskSet, EmptySetAnswersAtOnce) {
  asio::io_context io;
  bool empty = false;
  run_coroutine(io, [&]() -> asio::awaitable<void> {
    TaskSet<int> tasks(io.get_executor());
    empty = !(co_await tasks.join_next()).has_value();
  });
  EXPECT_TRUE(empty);
}

TEST(TaskSet, AddedTaskRunsOnlyOnceTheOwnerWaits) {
  asio::io_context io;
  bool ran = false;
  // It starts as true, so the check fails unless the assignment below ran and read false.
  bool ran_before_wait = true;
  int first = 0;
  run_coroutine(io, [&]() -> asio::awaitable<void> {
    TaskSet<int> tasks(io.get_executor());
    // Both tasks finish in their first step; the one spawned first gives its value, 7, first.
    tasks.spawn(after_rounds(0, 7));
    tasks.spawn(mark_ran(ran, 8));
    ran_before_wait = ran;
    first = (co_await tasks.join_next())->value();
  });
  EXPECT_FALSE(ran_before_wait);
  EXPECT_TRUE(ran);
  EXPECT_EQ(first, 7);
}

TEST(TaskSet, ThrowingOrAbortedTaskGivesJoinError) {
  asio::io_context io;
  asio::steady_timer timer(io, asio::steady_timer::time_point::max());
  std::vector<std::string> errors;
  run_coroutine(io, [&]() -> asio::awaitable<void> {
    TaskSet<int> tasks(io.get_executor());
    // Ids follow spawn order, 1, 2 and 3. The throw comes after one post and the value after two,
    // and only then is the timer cancelled, so the Panic error comes before Cancelled.
    tasks.spawn(throws_runtime_error());
    tasks.spawn(aborted_wait(timer));
    tasks.spawn(after_rounds(2, 5));
    while (auto next = co_await tasks.join_next()) {
      if (*next) {
        timer.cancel();
      } else {
        errors.push_back(debug(next->error()));
      }
    }
  });
  EXPECT_EQ(errors,
            (std::vector<std::string>{"JoinError::Panic(Id(1), \"bad \\\"task\\\"\")", "JoinError::Cancelled(Id(2))"}));
}

TEST(TaskSet, ReleasingTheSetCancelsWaitingTasksAndDropsUnstartedOnes) {
  asio::io_context io;
  asio::steady_timer timer(io, asio::steady_timer::time_point::max());
  bool waiting_task_unwound = false;
  bool unstarted_task_ran = false;
  run_coroutine(io, [&]() -> asio::awaitable<void> {
    {
      TaskSet<int> tasks(io.get_executor());
      tasks.spawn(guarded_wait(timer, waiting_task_unwound));
      tasks.spawn(after_rounds(0, 2));
      // By the time 2 comes back, guarded_wait has started and waits on the timer.
      EXPECT_EQ((co_await tasks.join_next())->value(), 2);
      // This task is spawned but never awaited before the set goes out of scope.
      tasks.spawn(mark_ran(unstarted_task_ran, 3));
    }
    co_return;
  });
  // Running on until nothing is left shows that no task was left waiting.
  io.restart();
  io.run();
  EXPECT_TRUE(waiting_task_unwound);
  EXPECT_FALSE(unstarted_task_ran);
}

}  // namespace
}  // namespace platform
