/*
 * Checks the Windows code-to-kind table case by case, that last_os_error reads the thread's last
 * error, and that debug forms print the system's text on one line even for codes it may not know.
 */
#include "platform/io_error.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform_testing/debug.hpp"

namespace platform {
namespace {

using platform::testing::debug;

TEST(IoError, OsCodesMapToKinds) {
  struct Row {
    const char* name;
    DWORD code;
    IoErrorKind kind;
  };
  const Row rows[] = {
      {"file not found", ERROR_FILE_NOT_FOUND, IoErrorKind::NotFound},
      {"path not found", ERROR_PATH_NOT_FOUND, IoErrorKind::NotFound},
      {"access denied", ERROR_ACCESS_DENIED, IoErrorKind::PermissionDenied},
      {"broken pipe", ERROR_BROKEN_PIPE, IoErrorKind::BrokenPipe},
      {"pipe being closed", ERROR_NO_DATA, IoErrorKind::BrokenPipe},
      {"invalid parameter", ERROR_INVALID_PARAMETER, IoErrorKind::InvalidInput},
      {"address in use", WSAEADDRINUSE, IoErrorKind::AddrInUse},
      {"pipe busy", ERROR_PIPE_BUSY, IoErrorKind::Other},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto error = IoError::from_os(static_cast<int>(row.code));
    EXPECT_EQ(error.kind(), row.kind);
    // Every row keeps its own code, whatever kind it maps to.
    EXPECT_EQ(error.os_code(), static_cast<int>(row.code));
  }
}

TEST(IoError, LastOsErrorIsTheThreadsLastError) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  // Set immediately before the call, so nothing in between can overwrite it.
  EXPECT_EQ(IoError::last_os_error(), IoError::from_os(ERROR_ACCESS_DENIED));
}

// The message is the system's own text (Wine's differs from Windows'), on
// one line.
TEST(IoError, DebugFormCarriesTheSystemsMessageOnOneLine) {
  // The exact text differs between systems, so only its shape is checked.
  const std::string text = debug(IoError::from_os(ERROR_FILE_NOT_FOUND));
  const std::string start = "Os { code: 2, kind: NotFound, message: \"";
  ASSERT_EQ(text.rfind(start, 0), 0u) << text;
  // The form ends in three closing characters, so this demands at least two characters of message.
  ASSERT_GT(text.size(), start.size() + 4);
  EXPECT_EQ(text.substr(text.size() - 3), "\" }") << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  // Rules out an empty message right after the opening quote.
  EXPECT_NE(text[start.size()], '"') << text;
}

TEST(IoError, AnUnknownCodeStillPrints) {
  // Only the prefix is checked, since the message may be the system's text or the fallback
  // description.
  EXPECT_EQ(debug(IoError::from_os(0x3FFFFFFF)).rfind("Os { code: 1073741823, kind: Other, message: \"", 0), 0u);
}

}  // namespace
}  // namespace platform
