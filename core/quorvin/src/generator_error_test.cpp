#include "src/generator_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace quorvin {
namespace {

#if defined(_WIN32)
constexpr int kNotFound = 2;  // ERROR_FILE_NOT_FOUND
// The system's own text, which differs between Windows and Wine.
std::string not_found_debug_form() {
  std::ostringstream out;
  out << platform::IoError::from_os(kNotFound);
  return out.str();
}
#else
constexpr int kNotFound = ENOENT;
std::string not_found_debug_form() { return "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"; }
#endif

TEST(GeneratorError, DebugFormsWrapThePayloadOnce) {
  struct Row {
    const char* name;
    GeneratorError error;
    std::string expected;
  };
  const Row rows[] = {
      {"io", {GeneratorError::IO{platform::IoError::from_os(kNotFound)}}, "IO(" + not_found_debug_form() + ")"},
      {"io eof", {GeneratorError::IO{platform::IoError::from_kind(platform::IoErrorKind::UnexpectedEof)}},
       "IO(Kind(UnexpectedEof))"},
      {"engine", {GeneratorError::ThumbnailEngine{{ThumbnailEngineError::InvalidPath{}}}},
       "ThumbnailEngine(InvalidPath)"},
      {"engine nul", {GeneratorError::ThumbnailEngine{{ThumbnailEngineError::Nul{NulError{0, {0}}}}}},
       "ThumbnailEngine(Nul(NulError(0, [0])))"},
      {"c string", {GeneratorError::CString{NulError{2, {'a', 'b', 0}}}}, "CString(NulError(2, [97, 98, 0]))"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream out;
    out << row.error;
    EXPECT_EQ(out.str(), row.expected);
  }
}

}  // namespace
}  // namespace quorvin
