/*
 * Fixture for tests of the real program on Linux. SetUp makes this process a subreaper, so that
 * generators orphaned by a manager are reparented to it. It then checks that the account's socket
 * name can be bound and creates a fresh folder. TearDown reaps those orphans before it removes the
 * folder.
 */
#include "program_fixture.hpp"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/io_context.hpp>

#include <chrono>
#include <thread>

#include "platform/local_socket.hpp"
#include "platform_testing/local_client.hpp"
#include "server.hpp"

namespace tessal::testing {

bool exited_with(const std::optional<int>& status, int code) {
  // Takes a raw waitpid status, not the 128 + signal form.
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

void ProgramTest::SetUp() {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  asio::io_context io;
  const auto name = socket_name("tessal");
  ASSERT_TRUE(name);
  const auto probe = platform::LocalListener::bind(io.get_executor(), *name);
  // The probe listener is dropped when SetUp returns, which leaves the name free for the manager
  // under test.
  ASSERT_TRUE(probe) << "another tessal of this account holds " << *name << "; stop it to run these tests ("
                     << probe.error() << ")";
  folder_ = std::make_unique<TempFolder>();
}

void ProgramTest::TearDown() {
  // Every manager object has killed its group; collect the orphans.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status;
  // With WNOHANG, waitpid returns 0 while children still run, so polling goes on; it returns -1
  // once none are left, which ends the loop.
  while (::waitpid(-1, &status, WNOHANG) >= 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  folder_.reset();
}

void ProgramTest::expect_closed_unread(const platform::UniqueFd& client) {
  // End of stream also makes the socket readable, and read returning 0 then shows that no byte
  // came before it.
  ASSERT_TRUE(platform::testing::readable_within(client.get(), 60'000));
  char byte = 0;
  EXPECT_EQ(::read(client.get(), &byte, 1), 0);
}

}  // namespace tessal::testing
