#include "platform/local_socket.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "local_socket_test.hpp"

namespace platform {
namespace {

using namespace local_socket_test;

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

}  // namespace
}  // namespace platform
