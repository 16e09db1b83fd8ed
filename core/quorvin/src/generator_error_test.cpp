/*
 * Checks that each GeneratorError alternative prints its name around the payload's form exactly
 * once, including a nested engine Nul error.
 */
#include "src/generator_error.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform_testing/debug.hpp"
#include "platform_testing/system_errors.hpp"

namespace quorvin {
namespace {

TEST(GeneratorError, DebugFormsWrapThePayloadOnce) {
  // Taken once, so the row's code and expected text both come from the same platform's
  // SystemError.
  const platform::testing::SystemError not_found = platform::testing::file_not_found();
  struct Row {
    const char* name;
    GeneratorError error;
    std::string expected;
  };
  const Row rows[] = {
      {"io", {GeneratorError::IO{platform::IoError::from_os(not_found.code)}}, "IO(" + not_found.form + ")"},
      {"io eof",
       {GeneratorError::IO{platform::IoError::from_kind(platform::IoErrorKind::UnexpectedEof)}},
       "IO(Kind(UnexpectedEof))"},
      {"engine",
       {GeneratorError::ThumbnailEngine{{ThumbnailEngineError::InvalidPath{}}}},
       "ThumbnailEngine(InvalidPath)"},
      {"engine nul",
       {GeneratorError::ThumbnailEngine{{ThumbnailEngineError::Nul{NulError{0, {0}}}}}},
       "ThumbnailEngine(Nul(NulError(0, [0])))"},
      {"c string", {GeneratorError::CString{NulError{2, {'a', 'b', 0}}}}, "CString(NulError(2, [97, 98, 0]))"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(platform::testing::debug(row.error), row.expected);
  }
}

}  // namespace
}  // namespace quorvin
