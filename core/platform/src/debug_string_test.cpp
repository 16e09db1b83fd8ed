#include "platform/debug_string.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace platform {
namespace {

// The form is the messages' debug form of a text, which media-common's tests
// pin row by row; these rows are the platform values' cases.
TEST(WriteDebugString, EscapesAsTheMessagesDo) {
  struct Row {
    const char* name;
    std::string text;
    const char* printed;
  };
  const Row rows[] = {
      {"quote, backslash, named controls", std::string("\"\\\n\r\t\0", 6), R"("\"\\\n\r\t\0")"},
      {"other controls without leading zeros", "\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"letters beyond ASCII unchanged", "Zo\xc3\xab \xe4\xb8\xad", "\"Zo\xc3\xab \xe4\xb8\xad\""},
      {"combining mark and non-printing character", "e\xcc\x81\xc2\x85", R"("e\u{301}\u{85}")"},
      {"bytes outside UTF-8", "a\xff\xe2\x82", "\"a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream out;
    write_debug_string(out, row.text);
    EXPECT_EQ(out.str(), row.printed);
  }
}

}  // namespace
}  // namespace platform
