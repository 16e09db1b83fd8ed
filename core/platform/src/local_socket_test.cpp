#include "platform/local_socket.hpp"

#include <unistd.h>

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "platform/block_on.hpp"
#include "platform_testing/local_client.hpp"

namespace platform {
namespace {

// A name no manager uses, distinct per test process.
std::string test_name(const char* tag) {
  return "platform_test_" + std::to_string(::getpid()) + "_" + tag + ".sock";
}

UniqueFd connect_client(const std::string& name) {
  UniqueFd fd = testing::connect_local(name);
  EXPECT_TRUE(fd) << std::strerror(errno);
  return fd;
}

LocalListener bind_or_fail(asio::io_context& io, const std::string& text) {
  auto name = LocalSocketName::create(text);
  EXPECT_TRUE(name);
  auto listener = LocalListener::bind(io.get_executor(), *name);
  if (!listener) {
    std::ostringstream out;
    out << listener.error();
    throw std::runtime_error(out.str());
  }
  return std::move(*listener);
}

std::expected<LocalStream, IoError> accept_one(asio::io_context& io, LocalListener& listener) {
  return block_on(io, listener.accept());
}

TEST(LocalSocketName, RejectsWhatCannotBeAnAddressAndPrintsTheAbstractForm) {
  struct Row {
    const char* name;
    std::string text;
    std::string debug;  // empty: InvalidInput expected
  };
  const Row rows[] = {
      {"plain", "tessal_alice.sock", "\"@tessal_alice.sock\""},
      {"kept as given", "tessal_Zoë Smith.sock", "\"@tessal_Zoë Smith.sock\""},
      {"escaped", "a\"b\\c\n", "\"@a\\\"b\\\\c\\n\""},
      {"longest", std::string(107, 'x'), "\"@" + std::string(107, 'x') + "\""},
      {"too long", std::string(108, 'x'), ""},
      {"holds a NUL", std::string("tessal_\0x.sock", 14), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto name = LocalSocketName::create(row.text);
    if (row.debug.empty()) {
      ASSERT_FALSE(name);
      EXPECT_EQ(name.error().kind(), IoErrorKind::InvalidInput);
      continue;
    }
    ASSERT_TRUE(name);
    std::ostringstream out;
    out << *name;
    EXPECT_EQ(out.str(), row.debug);
  }
}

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

TEST(LocalListener, ClientThatAlreadyLeftIsStillHandedOut) {
  asio::io_context io;
  const std::string text = test_name("left");
  LocalListener listener = bind_or_fail(io, text);
  connect_client(text).reset();
  EXPECT_TRUE(accept_one(io, listener));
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
