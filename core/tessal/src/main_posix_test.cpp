// The tessal program on Linux, launched or squeezed in ways a terminal does
// not show, with a fake generator.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "manager_process.hpp"
#include "platform_testing/local_client.hpp"
#include "platform_testing/sanitized.hpp"
#include "program_fixture.hpp"
#include "server.hpp"
#include "support.hpp"

namespace tessal {
namespace {

namespace fs = std::filesystem;
using testing::banner;
using testing::exited_with;
using testing::kExited;
using testing::kTerminating;
using testing::ManagerProcess;
using testing::ProgramTest;

// The descriptor that `pid` would open next.
int lowest_free_descriptor(pid_t pid) {
  std::set<int> open;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    open.insert(std::stoi(entry.path().filename().string()));
  }
  int free = 0;
  while (open.contains(free)) ++free;
  return free;
}

// The CPU time that `pid` has used, user and system, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis, from the state on;
  // utime and stime are the 12th and 13th of them.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string skipped;
  for (int i = 0; i < 11; ++i) fields >> skipped;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A queued client makes every accept fail at once while no descriptor is
// left; the manager must not spin on that, and must serve again afterwards.
// Only the soft limit moves: raising a hard one takes a privilege.
TEST_F(ProgramTest, AcceptFailingForWantOfDescriptorsIsPacedAndServingResumesOnceOneIsFree) {
  if (platform::testing::kSanitized) GTEST_SKIP() << "a sanitized process needs descriptors of its own";
  testing::install_fake_quorvin(folder(), "debug");
  ManagerProcess manager(folder(), "exit0");
  ASSERT_TRUE(manager.wait_for_output(kExited));
  ASSERT_TRUE(manager.wait_catching_interrupt());
  // A client served shows the manager settled: the descriptors of the
  // generator's run, and of the Ctrl-C wait, are as they stay.
  const auto name = socket_name("tessal");
  expect_closed_unread(platform::testing::connect_local(name->text()));
  const pid_t pid = manager.pid();
  rlimit original{};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
  rlimit exhausted = original;
  exhausted.rlim_cur = static_cast<rlim_t>(lowest_free_descriptor(pid));
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &exhausted, nullptr), 0);

  platform::UniqueFd queued = platform::testing::connect_local(name->text());
  ASSERT_TRUE(queued);
  const std::string failure = "Connection Failed. Err=Os { code: 24, kind: Other, message: \"Too many open files\" }\n";
  ASSERT_TRUE(manager.wait_for_output(failure)) << manager.output();

  // The output is read all along: a spinning manager would otherwise stall
  // on a full pipe rather than use the processor.
  const std::size_t failures_before = count_of(manager.output(), failure);
  const double cpu_before = cpu_seconds(pid);
  const auto start = std::chrono::steady_clock::now();
  manager.collect_for(std::chrono::seconds(2));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpu_seconds(pid) - cpu_before;
  const std::size_t failures = count_of(manager.output(), failure) - failures_before;
  EXPECT_GE(failures, 1u) << "each failure is still reported and the next accept started";
  EXPECT_LE(static_cast<double>(failures), 10 * elapsed);
  EXPECT_LT(cpu, 0.05 * elapsed);

  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0);
  expect_closed_unread(queued);
  platform::UniqueFd next = platform::testing::connect_local(name->text());
  ASSERT_TRUE(next);
  expect_closed_unread(next);

  ASSERT_TRUE(manager.wait_catching_interrupt());
  manager.interrupt_group();
  EXPECT_TRUE(exited_with(manager.wait_exit(), 0));
  std::string lines;
  for (std::size_t i = count_of(manager.output(), failure); i > 0; --i) lines += failure;
  EXPECT_EQ(manager.output(), banner() + kExited + lines + kTerminating);
}

}  // namespace
}  // namespace tessal
