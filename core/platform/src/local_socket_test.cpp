/*
 * Table-driven checks of LocalSocketName::create: which names the platform's address can hold, and
 * the debug form that each valid name prints. A further test checks that a client that closed
 * before the accept is still handed out.
 */
#include "platform/local_socket.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "local_socket_test.hpp"
#include "platform_testing/debug.hpp"

namespace platform {
namespace {

using namespace local_socket_test;

// One case: debug holds the quoted, escaped text that operator<< writes, or nothing when create
// must fail.
struct NameRow {
  const char* name;
  std::string text;
  std::string debug;  // empty: InvalidInput expected
};

#if defined(_WIN32)
// The full pipe path.
std::vector<NameRow> name_rows() {
  return {
      {"plain", "tessal_alice.sock", "\"\\\\\\\\.\\\\pipe\\\\tessal_alice.sock\""},
      {"kept as given", "tessal_Zo\xc3\xab Smith.sock", "\"\\\\\\\\.\\\\pipe\\\\tessal_Zo\xc3\xab Smith.sock\""},
      {"escaped", "a\"b\\c\n", "\"\\\\\\\\.\\\\pipe\\\\a\\\"b\\\\c\\n\""},
      {"holds a NUL", std::string("tessal_\0x.sock", 14), ""},
  };
}
#else
// The abstract address, which has room for 107 bytes.
std::vector<NameRow> name_rows() {
  // 107 'x' bytes fill sun_path exactly after the marker byte; 108 fail the length check.
  return {
      {"plain", "tessal_alice.sock", "\"@tessal_alice.sock\""},
      {"kept as given", "tessal_Zoë Smith.sock", "\"@tessal_Zoë Smith.sock\""},
      {"escaped", "a\"b\\c\n", "\"@a\\\"b\\\\c\\n\""},
      {"longest", std::string(107, 'x'), "\"@" + std::string(107, 'x') + "\""},
      {"too long", std::string(108, 'x'), ""},
      {"holds a NUL", std::string("tessal_\0x.sock", 14), ""},
  };
}
#endif

TEST(LocalSocketName, RejectsWhatCannotBeAnAddressAndPrintsItsDebugForm) {
  for (const NameRow& row : name_rows()) {
    SCOPED_TRACE(row.name);
    auto name = LocalSocketName::create(row.text);
    if (row.debug.empty()) {
      ASSERT_FALSE(name);
      EXPECT_EQ(name.error().kind(), IoErrorKind::InvalidInput);
      continue;
    }
    ASSERT_TRUE(name);
    EXPECT_EQ(testing::debug(*name), row.debug);
  }
}

TEST(LocalListener, ClientThatAlreadyLeftIsStillHandedOut) {
  asio::io_context io;
  const std::string text = test_name("left");
  LocalListener listener = bind_or_fail(io, text);
  // The client connects and closes before accept runs, and its queued connection is still
  // returned.
  connect_client(text).reset();
  EXPECT_TRUE(accept_one(io, listener));
}

}  // namespace
}  // namespace platform
