/*
 * Tests Child on Windows through a helper program whose mode string picks what it does: exit
 * codes, pipe bytes, inherited handles, the ".exe" lookup and failed starts. The local fixture
 * adds output_of, which runs a mode, reads all of its standard output and expects exit status 0.
 */
#include "platform/process.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_test.hpp"
#include "platform_testing/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

class ChildTest : public child_test::ChildTest {
 protected:
  // Reads standard output to its end and then waits. The input is never taken, so the wait is what
  // closes it.
  std::string output_of(const std::string& mode, const fs::path& program = PLATFORM_TEST_CHILD_PATH) {
    Child child = spawn_helper(mode, program);
    auto output = child.take_stdout();
    std::string text = read_all(*output);
    EXPECT_EQ(wait(child), 0u);
    return text;
  }
};

TEST_F(ChildTest, ExitStatusIsTheUnsigned32BitExitCode) {
  struct Row {
    const char* name;
    std::string mode;
    std::uint32_t status;
  };
  // Each mode gives the code in decimal and the expected value in hex; 3221225786 is 0xC000013A.
  // The status is the exit code itself, with no 128-plus-signal mapping as on POSIX.
  const Row rows[] = {
      {"success", "exit:0", 0},
      {"failure", "exit:1", 1},
      {"ended by Ctrl-C", "exit:3221225786", 0xC000013A},
      {"highest", "exit:4294967295", 0xFFFFFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Child child = spawn_helper(row.mode);
    EXPECT_EQ(wait(child), row.status);
  }
}

TEST_F(ChildTest, PipesCarryBytesAndTheChildSeesItsInputEnd) {
  Child child = spawn_helper("echo");
  auto input = child.take_stdin();
  auto output = child.take_stdout();
  ASSERT_TRUE(input && output);
  EXPECT_FALSE(child.take_stdin());
  const std::string sent = "hello\r\n\n";
  const std::vector<std::uint8_t> bytes(sent.begin(), sent.end());
  EXPECT_EQ(block_on(runtime_->io(), input->write_some(bytes)), bytes.size());
  input.reset();
  EXPECT_EQ(read_all(*output), sent);
  EXPECT_EQ(wait(child), 0u);
}

// The input is never taken, so the echo can end only because wait releases the input the object
// still holds. Without that release the wait would not return.
TEST_F(ChildTest, WaitingClosesAnInputTheObjectStillHolds) {
  Child child = spawn_helper("echo");
  EXPECT_EQ(wait(child), 0u);
}

TEST_F(ChildTest, ChildInheritsOurStandardErrorAndNoOtherHandle) {
  // This inheritable event is left out of the spawn's handle list. The child is given its numeric
  // value and reports whether it holds it.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const UniqueHandle event(::CreateEventW(&inherited, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  EXPECT_EQ(output_of("inherits:" + std::to_string(reinterpret_cast<std::uintptr_t>(event.get()))), "no\n");

  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
  const UniqueHandle errors(read);
  // Our standard error points at the pipe only around the spawn, because the child's copy is
  // duplicated from whatever GetStdHandle returns at that moment.
  const HANDLE ours = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, write);
  auto child = spawn("stderr:from the child");
  ::SetStdHandle(STD_ERROR_HANDLE, ours);
  ::CloseHandle(write);
  ASSERT_TRUE(child);
  EXPECT_EQ(wait(*child), 0u);
  char text[64] = {};
  DWORD count = 0;
  EXPECT_TRUE(::ReadFile(errors.get(), text, sizeof text, &count, nullptr));
  EXPECT_EQ(std::string(text, count), "from the child");
}

TEST_F(ChildTest, ExeIsAppendedWhenThatIsAFileAndTheNameStaysAsWritten) {
  const testing::TempDir temp;
  fs::copy_file(PLATFORM_TEST_CHILD_PATH, temp.path() / "helper.exe");
  // A file of the name as written is passed over for the one with ".exe".
  std::ofstream(temp.path() / "helper") << "not a program";
  // The file named helper is passed over for helper.exe, yet the child's argv[0] stays the quoted
  // name as written.
  const fs::path written = temp.path() / "helper";
  EXPECT_EQ(output_of("command", written), "\"" + written.string() + "\"");
}

TEST_F(ChildTest, ProgramThatCannotBeStartedFailsWithTheSystemsError) {
  const testing::TempDir temp;
  std::ofstream(temp.path() / "plain") << "not a program\n";
  fs::create_directory(temp.path() / "folder");
  struct Row {
    const char* name;
    fs::path program;
    DWORD code;
  };
  // A missing folder on the way gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
  const Row rows[] = {
      {"missing", temp.path() / "missing", ERROR_FILE_NOT_FOUND},
      {"missing folder on the way", temp.path() / "none" / "quorvin", ERROR_PATH_NOT_FOUND},
      {"not a program", temp.path() / "plain", ERROR_BAD_EXE_FORMAT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto child = spawn("exit:0", row.program);
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error(), IoError::from_os(static_cast<int>(row.code))) << child.error();
  }
}

}  // namespace
}  // namespace platform
