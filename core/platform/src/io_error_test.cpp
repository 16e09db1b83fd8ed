/*
 * Pins the debug forms of errors that carry no OS code: a bare kind, a kind with a message, and a
 * message needing escapes.
 */
#include "platform/io_error.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform_testing/debug.hpp"

namespace platform {
namespace {

using platform::testing::debug;

TEST(IoError, DebugFormsShowWhatTheyCarry) {
  struct Row {
    const char* name;
    IoError error;
    std::string expected;
  };
  const Row rows[] = {
      {"kind", IoError::from_kind(IoErrorKind::UnexpectedEof), "Kind(UnexpectedEof)"},
      {"custom", IoError::from_kind(IoErrorKind::UnexpectedEof, "early eof"),
       "Custom { kind: UnexpectedEof, error: \"early eof\" }"},
      {"quoted", IoError::from_kind(IoErrorKind::InvalidData, "a \"b\""),
       "Custom { kind: InvalidData, error: \"a \\\"b\\\"\" }"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(debug(row.error), row.expected);
  }
}

}  // namespace
}  // namespace platform
