/*
 * Tests the POSIX interrupt wait with real SIGINTs. While a wait exists a handler is in place;
 * once it completes or is dropped, the default action is back. A second wait while one is under
 * way fails. An interrupt that arrives after a child has ended must finish its wait before anyone
 * sees that exit.
 */
#include "platform/interrupt.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "platform/runtime.hpp"
#include "platform/task_set.hpp"

namespace platform {
namespace {

// With SA_SIGINFO set, the handler lives in sa_sigaction, so sa_handler alone would not show the
// default action.
bool interrupt_has_default_action() {
  struct sigaction current {};
  ::sigaction(SIGINT, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

TEST(WaitForInterrupt, EndsOnInterruptAndRestoresTheDefaultAction) {
  asio::io_context io;
  std::optional<std::expected<void, IoError>> result;
  // Rethrows so that a cancelled wait's exception fails the test instead of leaving result empty.
  asio::co_spawn(io, wait_for_interrupt(), [&](std::exception_ptr error, std::expected<void, IoError> value) {
    if (error) std::rethrow_exception(error);
    result = value;
  });
  // poll runs the coroutine up to its wait, which is when the handler gets installed.
  io.poll();
  // Raising before the handler is in place would end the test program.
  ASSERT_FALSE(interrupt_has_default_action());
  ASSERT_FALSE(result);
  ASSERT_EQ(::raise(SIGINT), 0);
  // run returns only once the wait has completed and no work is left.
  io.run();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->has_value());
  EXPECT_TRUE(interrupt_has_default_action());
}

TEST(WaitForInterrupt, DroppedWaitRestoresTheDefaultAction) {
  asio::io_context io;
  {
    // Leaving this scope destroys the task set with its wait still pending; the test expects the
    // default action to return once run has let that finish.
    TaskSet<std::expected<void, IoError>> tasks(io.get_executor());
    tasks.spawn(wait_for_interrupt());
    io.poll();
    ASSERT_FALSE(interrupt_has_default_action());
  }
  io.run();
  EXPECT_TRUE(interrupt_has_default_action());
}

TEST(WaitForInterrupt, SecondWaitWhileOneIsUnderWayFails) {
  asio::io_context io;
  TaskSet<std::expected<void, IoError>> tasks(io.get_executor());
  tasks.spawn(wait_for_interrupt());
  io.poll();
  std::optional<std::expected<void, IoError>> second;
  // Spawned while the first wait is still pending, so its open finds a wait under way.
  asio::co_spawn(io, wait_for_interrupt(), [&](std::exception_ptr error, std::expected<void, IoError> value) {
    if (error) std::rethrow_exception(error);
    second = value;
  });
  io.poll();
  ASSERT_TRUE(second);
  ASSERT_FALSE(*second);
  EXPECT_EQ(second->error().message(), "an interrupt wait is already under way");
  // The failed open must leave the first wait's handler in place.
  EXPECT_FALSE(interrupt_has_default_action()) << "the first wait goes on";
}

// A terminal's Ctrl-C reaches the manager before it can end the child, so
// whoever sees the child's exit must find the interrupt's wait finished.
TEST(WaitForInterrupt, ArrivedInterruptFinishesBeforeTheExitOfAChildThatEndedAfterIt) {
  struct Row {
    const char* name;
    bool exit_wait_started_first;
  };
  const Row rows[] = {
      {"exit found at the wait's first look", false},
      {"exit found on the wait's wake-up", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto runtime = Runtime::create();
    ASSERT_TRUE(runtime);
    asio::io_context& io = (*runtime)->io();
    std::vector<std::string> order;
    auto interrupt = [&]() -> asio::awaitable<void> {
      EXPECT_TRUE(co_await wait_for_interrupt());
      order.push_back("interrupt");
    };
    asio::co_spawn(io, interrupt(), asio::detached);

    // The helper copies its input until it ends: it ends once the wait closes it.
    ::setenv("PLATFORM_TEST_CHILD", "echo", 1);
    // The environment variable picks the helper's mode and is unset again at once, so later
    // children do not inherit it.
    auto child = Child::spawn(**runtime, PLATFORM_TEST_CHILD_PATH);
    ::unsetenv("PLATFORM_TEST_CHILD");
    ASSERT_TRUE(child);
    const pid_t pid = child->pid();
    auto exit = [&]() -> asio::awaitable<void> {
      EXPECT_TRUE(co_await child->wait());
      order.push_back("exit");
    };
    // When the exit wait starts first, it closes the child's input itself; otherwise dropping
    // stdin here closes it.
    if (row.exit_wait_started_first) {
      asio::co_spawn(io, exit(), asio::detached);
    } else {
      (void)child->take_stdin();
    }
    io.poll();
    ASSERT_FALSE(interrupt_has_default_action());

    // The child ends, unreaped, and only then the interrupt arrives; both
    // are in before the io_context runs again.
    siginfo_t info{};
    // WNOWAIT waits for the exit without reaping, so the child is still there for its own wait to
    // find.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    // Started only now, this exit wait sees the exit on its first look, after the interrupt is
    // already counted.
    if (!row.exit_wait_started_first) asio::co_spawn(io, exit(), asio::detached);
    io.restart();
    io.run();
    // The interrupt's coroutine must have run before the exit's, even though the child ended
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"interrupt", "exit"}));
    EXPECT_TRUE(interrupt_has_default_action());
  }
}

}  // namespace
}  // namespace platform
