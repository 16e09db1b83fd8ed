#include "platform/io_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

namespace platform {
namespace {

TEST(IoError, OsDebugFormCarriesTheSystemsMessage) {
  std::ostringstream out;
  out << IoError::from_os(EPIPE);
  EXPECT_EQ(out.str(), "Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" }");
}

TEST(IoError, OsCodesMapToKinds) {
  EXPECT_EQ(IoError::from_os(EADDRINUSE).kind(), IoErrorKind::AddrInUse);
  EXPECT_EQ(IoError::from_os(ENOENT).kind(), IoErrorKind::NotFound);
  EXPECT_EQ(IoError::from_os(EIO).kind(), IoErrorKind::Other);
  EXPECT_EQ(IoError::from_os(EIO).os_code(), EIO);
}

}  // namespace
}  // namespace platform
