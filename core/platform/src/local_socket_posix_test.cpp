#include "platform/local_socket.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <sstream>
#include <string>
#include <system_error>

#include "local_socket_test.hpp"
#include "platform_testing/sanitized.hpp"

namespace platform {
namespace {

using namespace local_socket_test;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// While it lives, this process can open no further descriptor: its soft
// limit is its lowest free descriptor.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &original_), 0);
    rlimit lowered = original_;
    UniqueFd probe(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    lowered.rlim_cur = static_cast<rlim_t>(probe.get());
    probe.reset();
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &original_); }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  rlimit original_{};
};

// An accept that fails for want of descriptors, and how long it took.
milliseconds timed_failing_accept(asio::io_context& io, LocalListener& listener) {
  const auto start = steady_clock::now();
  const Accepted accepted = accept_one(io, listener);
  const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  EXPECT_FALSE(accepted);
  if (!accepted) {
    EXPECT_EQ(accepted.error().os_code(), EMFILE);
  }
  return took;
}

asio::awaitable<void> accept_ignoring_result(LocalListener& listener) { (void)co_await listener.accept(); }

TEST(LocalListener, SecondListenerOfTheNameFailsAndTheFirstKeepsAccepting) {
  asio::io_context io;
  const std::string text = test_name("twice");
  LocalListener first = bind_or_fail(io, text);

  auto second = LocalListener::bind(io.get_executor(), *LocalSocketName::create(text));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind(), IoErrorKind::AddrInUse);

  UniqueFd client = connect_client(text);
  EXPECT_TRUE(accept_one(io, first));
}

TEST(LocalListener, ReleasedStreamClosesTheClientUnreadAndReleasedListenerFreesTheName) {
  asio::io_context io;
  const std::string text = test_name("close");
  {
    LocalListener listener = bind_or_fail(io, text);
    UniqueFd client = connect_client(text);
    ASSERT_EQ(::write(client.get(), "hello", 5), 5);
    {
      auto stream = accept_one(io, listener);
      ASSERT_TRUE(stream);
    }
    char byte = 0;
    // The server never wrote and closed with data unread: the client sees a
    // reset or the end, never bytes.
    EXPECT_LE(::read(client.get(), &byte, 1), 0);
  }
  EXPECT_NO_THROW(bind_or_fail(io, text));
}

// A queued client makes every accept fail at once while no descriptor is
// left; the pauses keep the caller from spinning on that.
TEST(LocalListener, AcceptFailingForWantOfDescriptorsPausesLongerEachTimeUpToASecondAndStartsOverAfterAnAccept) {
  if (platform::testing::kSanitized) GTEST_SKIP() << "a sanitized process needs descriptors of its own";
  asio::io_context io;
  const std::string text = test_name("exhausted");
  LocalListener listener = bind_or_fail(io, text);
  UniqueFd queued = connect_client(text);
  {
    DescriptorsExhausted exhausted;
    // A timer never ends early, so these are least pauses; the last would be
    // 2.56 s had the pause gone on doubling.
    const int least[] = {5, 10, 20, 40, 80, 160, 320, 640, 1000, 1000};
    milliseconds took{};
    for (int pause : least) {
      SCOPED_TRACE(pause);
      took = timed_failing_accept(io, listener);
      EXPECT_GE(took.count(), pause);
    }
    EXPECT_LT(took.count(), 2000);

    // Cancelled in its pause, the accept ends as any cancelled wait does.
    asio::cancellation_signal cancel;
    std::exception_ptr ended;
    asio::co_spawn(io, accept_ignoring_result(listener),
                   asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr error) { ended = error; }));
    io.restart();
    io.poll();
    cancel.emit(asio::cancellation_type::terminal);
    io.run();
    ASSERT_TRUE(ended);
    try {
      std::rethrow_exception(ended);
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), asio::error::operation_aborted);
    }
  }

  ASSERT_TRUE(accept_one(io, listener)) << "the queued client, once a descriptor is free";
  UniqueFd next = connect_client(text);
  DescriptorsExhausted exhausted;
  EXPECT_LT(timed_failing_accept(io, listener).count(), 500) << "5 ms again, not a second";
}

}  // namespace
}  // namespace platform
