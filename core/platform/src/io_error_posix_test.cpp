/*
 * Checks that POSIX codes map to kinds, keep their code, and print with the system's own text.
 */
#include "platform/io_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform_testing/debug.hpp"

namespace platform {
namespace {

TEST(IoError, OsDebugFormCarriesTheSystemsMessage) {
  EXPECT_EQ(testing::debug(IoError::from_os(EPIPE)), "Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" }");
}

TEST(IoError, OsCodesMapToKinds) {
  EXPECT_EQ(IoError::from_os(EADDRINUSE).kind(), IoErrorKind::AddrInUse);
  EXPECT_EQ(IoError::from_os(ENOENT).kind(), IoErrorKind::NotFound);
  // A code missing from the table falls to Other, yet the code itself is kept.
  EXPECT_EQ(IoError::from_os(EIO).kind(), IoErrorKind::Other);
  EXPECT_EQ(IoError::from_os(EIO).os_code(), EIO);
}

}  // namespace
}  // namespace platform
