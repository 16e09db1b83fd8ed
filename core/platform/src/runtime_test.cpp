#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include "platform_testing/child.hpp"
#include "platform_testing/run.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::run_to_end;

TEST(Runtime, BlockingJobRunsOnAWorkerAndResumesOnTheCaller) {
  auto runtime = Runtime::create();
  ASSERT_TRUE(runtime);
  const auto caller = std::this_thread::get_id();
  auto operation = [&]() -> asio::awaitable<bool> {
    auto job = [] { return std::this_thread::get_id(); };
    const auto worker = co_await (*runtime)->run_blocking(std::move(job));
    co_return (worker != caller) && std::this_thread::get_id() == caller;
  };
  EXPECT_EQ(run_to_end((*runtime)->io(), operation()), true);
}

// A worker stuck in a blocking read must not keep the run time from ending,
// and its late completion must not touch the io_context that has gone.
TEST(Runtime, EndsWhileAWorkerIsStuckAndLetsItFinishLater) {
  auto pipe = testing::make_pipe();
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = token;
  std::atomic<bool> started = false;
  {
    auto runtime = Runtime::create();
    ASSERT_TRUE(runtime);
    auto job = [fd = pipe.read.get(), &started, token = std::move(token)]() mutable {
      started = true;
      char byte;
      (void)::read(fd, &byte, 1);
      return std::move(token);
    };
    auto stuck = [&]() -> asio::awaitable<void> { (void)co_await (*runtime)->run_blocking(std::move(job)); };
    asio::co_spawn((*runtime)->io(), stuck(), asio::detached);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!started && std::chrono::steady_clock::now() < deadline) (*runtime)->io().run_one_for(10ms);
    ASSERT_TRUE(started);
  }
  // Release the worker and wait until it has dropped the job's result.
  const std::uint8_t byte = 1;
  testing::write_bytes(pipe.write.get(), {&byte, 1});
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!watch.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watch.expired());
}

// The same through a program: blocked reading its standard input, it is
// asked to stop (SIGINT) and must exit at once.
TEST(Runtime, ProgramBlockedOnStandardInputExitsWhenAsked) {
  auto child = testing::SpawnedProgram::start(PLATFORM_BLOCKED_READER);
  ASSERT_EQ(testing::read_line(child.stdout_pipe.get()), "reading\n");
  ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
  const auto status = child.wait_for(60s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace platform
