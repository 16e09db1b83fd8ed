/*
 * Tests of the named-pipe listener. They cover accepts in sequence, the pipe parameters as the
 * client sees them, an accept that waits for a later client, accepts queued in the order they
 * asked, cancellation, dropped accepts letting the io_context end, closing behaviour and refusal
 * of a second listener. Each accept is either blocked on with accept_one or spawned as a coroutine
 * and driven by poll and run_one_for with a 60-second bound, so a hang fails the test instead of
 * stalling it.
 */
#include "platform/local_socket.hpp"

#include <windows.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <system_error>

#include "local_socket_test.hpp"
#include "platform/task_set.hpp"
#include "platform_testing/wine.hpp"

namespace platform {
namespace {

using namespace local_socket_test;

// An accept run alongside the test, its result stored in `into`.
asio::awaitable<void> accept_into(LocalListener& listener, std::optional<Accepted>& into) {
  // into is filled only when the accept returns; a cancelled accept throws and leaves into empty.
  into.emplace(co_await listener.accept());
}

// Whether the server has closed the client's connection without a byte.
bool closed_unread(const PipeEnd& client) {
  char byte = 0;
  DWORD count = 0;
  // A synchronous one-byte read: it fails with a zero count once the server end is closed, while
  // any byte the server had written would make it succeed.
  return !::ReadFile(client.get(), &byte, 1, &count, nullptr) && count == 0;
}

TEST(LocalListener, AcceptsClientsOneAfterAnotherOnNewInstances) {
  asio::io_context io;
  const std::string text = test_name("sequence");
  LocalListener listener = bind_or_fail(io, text);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Connected before the accept begins to wait.
    PipeEnd client = connect_client(text);
    // Each client connects to the instance that the previous pass's accept put in place.
    auto stream = accept_one(io, listener);
    ASSERT_TRUE(stream) << stream.error();
  }
}

TEST(LocalListener, InstancesAreBytePipesOfUnlimitedCountWithSmallBuffers) {
  asio::io_context io;
  const std::string text = test_name("parameters");
  LocalListener listener = bind_or_fail(io, text);
  PipeEnd client = connect_client(text);
  DWORD flags = 0;
  DWORD out_size = 0;
  DWORD in_size = 0;
  DWORD instances = 0;
  ASSERT_TRUE(::GetNamedPipeInfo(client.get(), &flags, &out_size, &in_size, &instances));
  // PIPE_CLIENT_END marks the handle as the client's end; PIPE_TYPE_BYTE shows the byte mode set
  // at creation.
  EXPECT_EQ(flags, PIPE_CLIENT_END | PIPE_TYPE_BYTE);
  EXPECT_EQ(out_size, 512u);
  EXPECT_EQ(in_size, 512u);
  // Wine reports the unlimited count as its own all-ones value.
  const DWORD unlimited = testing::running_under_wine() ? MAXDWORD : PIPE_UNLIMITED_INSTANCES;
  EXPECT_EQ(instances, unlimited);
}

TEST(LocalListener, WaitingAcceptTakesAClientThatComesLater) {
  asio::io_context io;
  const std::string text = test_name("later");
  LocalListener listener = bind_or_fail(io, text);
  std::optional<Accepted> accepted;
  asio::co_spawn(io, accept_into(listener, accepted), asio::detached);
  // Runs the spawned accept until it waits for a client, without blocking.
  io.poll();
  ASSERT_FALSE(accepted);
  PipeEnd client = connect_client(text);
  // Runs at most one handler and waits up to 60 s for it; the accept's completion must be that
  // handler.
  io.run_one_for(std::chrono::seconds(60));
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(*accepted);
}

TEST(LocalListener, AcceptsWaitForEachOtherInTheOrderInWhichTheyAsked) {
  asio::io_context io;
  const std::string text = test_name("order");
  LocalListener listener = bind_or_fail(io, text);
  std::optional<Accepted> first;
  std::optional<Accepted> second;
  asio::co_spawn(io, accept_into(listener, first), asio::detached);
  asio::co_spawn(io, accept_into(listener, second), asio::detached);
  // Both accepts start; the first takes the lock and the second queues behind it.
  io.poll();
  PipeEnd first_client = connect_client(text);
  // Runs handlers one at a time until the first result arrives, also stopping if nothing runs for
  // 60 s, so the second accept can be checked before it gets its turn.
  while (!first && io.run_one_for(std::chrono::seconds(60)) > 0) {
  }
  EXPECT_TRUE(first && *first);
  EXPECT_FALSE(second) << "the second accept waits for the lock";
  PipeEnd second_client = connect_client(text);
  while (!second && io.run_one_for(std::chrono::seconds(60)) > 0) {
  }
  EXPECT_TRUE(second && *second);
}

TEST(LocalListener, CancelledAcceptThrowsAndTheListenerGoesOn) {
  asio::io_context io;
  const std::string text = test_name("cancel");
  LocalListener listener = bind_or_fail(io, text);
  asio::cancellation_signal signal;
  std::optional<Accepted> accepted;
  std::exception_ptr failure;
  bool done = false;
  asio::co_spawn(io, accept_into(listener, accepted),
                 asio::bind_cancellation_slot(signal.slot(), [&](std::exception_ptr error) {
                   failure = error;
                   done = true;
                 }));
  io.poll();
  // Terminal cancellation arrives while the accept waits for a client.
  signal.emit(asio::cancellation_type::terminal);
  while (!done && io.run_one_for(std::chrono::seconds(60)) > 0) {
  }
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), asio::error::operation_aborted);
  }
  // After the cancelled accept, the same listener still accepts.
  PipeEnd client = connect_client(text);
  EXPECT_TRUE(accept_one(io, listener));
}

// A pending overlapped operation keeps an io_context from ending: dropped
// accepts, the one that waits for a client and the ones that wait for it,
// must let go.
TEST(LocalListener, DroppedAcceptsLetTheIoContextEnd) {
  {
    asio::io_context io;
    LocalListener listener = bind_or_fail(io, test_name("dropped"));
    TaskSet<Accepted> tasks(io.get_executor());
    // All three start and park inside poll; leaving the scope then destroys tasks, listener and
    // io_context in that order, and the scope must end for the test to finish.
    for (int i = 0; i < 3; ++i) tasks.spawn(listener.accept());
    io.poll();
  }
  SUCCEED() << "the io_context has ended";
}

TEST(LocalListener, ReleasedStreamClosesTheClientUnreadAndReleasedListenerFreesTheName) {
  asio::io_context io;
  const std::string text = test_name("close");
  {
    LocalListener listener = bind_or_fail(io, text);
    PipeEnd client = connect_client(text);
    DWORD written = 0;
    // These five bytes stay unread because the server never reads before releasing the stream.
    ASSERT_TRUE(::WriteFile(client.get(), "hello", 5, &written, nullptr));
    {
      auto stream = accept_one(io, listener);
      ASSERT_TRUE(stream);
    }
    EXPECT_TRUE(closed_unread(client));
  }
  EXPECT_NO_THROW(bind_or_fail(io, text));
}

TEST(LocalListener, SecondListenerOfTheNameIsRefusedAndTheFirstKeepsAccepting) {
  asio::io_context io;
  const std::string text = test_name("twice");
  LocalListener first = bind_or_fail(io, text);
  auto second = LocalListener::bind(io.get_executor(), *LocalSocketName::create(text));
  if (testing::running_under_wine()) {
    GTEST_SKIP() << testing::kWineDiffers << "it does not refuse a second FILE_FLAG_FIRST_PIPE_INSTANCE";
  }
  ASSERT_FALSE(second);
  // The first-instance flag makes the system refuse the name while the first listener's instance
  // exists.
  EXPECT_EQ(second.error(), IoError::from_os(ERROR_ACCESS_DENIED));
  PipeEnd client = connect_client(text);
  EXPECT_TRUE(accept_one(io, first));
}

}  // namespace
}  // namespace platform
