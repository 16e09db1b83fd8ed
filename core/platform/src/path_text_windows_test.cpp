/*
 * Checks that path_text turns UTF-16 paths into UTF-8 and keeps an embedded NUL, but returns
 * nothing for an unpaired surrogate. It also checks that the debug form quotes the path, escapes
 * backslashes and replaces such a surrogate instead of failing.
 */
#include "platform/path_text.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(PathText, Utf16BecomesUtf8UnlessASurrogateIsUnpaired) {
  struct Row {
    const char* name;
    std::wstring path;
    std::optional<std::string> text;
    std::string shown;
  };
  const Row rows[] = {
      {"extended form", L"\\\\?\\C:\\quorvin\\GLSL", "\\\\?\\C:\\quorvin\\GLSL",
       "\"\\\\\\\\?\\\\C:\\\\quorvin\\\\GLSL\""},
      {"outside ascii", L"C:\\J\u00fcrgen\\\U0001F600", "C:\\J\xc3\xbcrgen\\\xf0\x9f\x98\x80",
       "\"C:\\\\J\xc3\xbcrgen\\\\\xf0\x9f\x98\x80\""},
      {"a NUL", L"C:\\a\0b"s, "C:\\a\0b"s, "\"C:\\\\a\0b\""s},
      {"unpaired surrogate", L"C:\\a\xD800"s, std::nullopt, "\"C:\\\\a\xef\xbf\xbd\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Built from a wstring with its length, so the rows that use s-suffixed literals keep the
    // embedded NUL.
    const std::filesystem::path path(row.path);
    EXPECT_EQ(path_text(path), row.text);
    std::ostringstream shown;
    shown << debug_path(path);
    EXPECT_EQ(shown.str(), row.shown);
  }
}

}  // namespace
}  // namespace platform
