#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(IsUtf8, AcceptsWellFormedAndRejectsEveryMalformedShape) {
  struct Row {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Row rows[] = {
      {"empty", "", true},
      {"ascii", "alice", true},
      {"two bytes", "J\xC3\xB6rg", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"highest scalar", "\xF4\x8F\xBF\xBF", true},
      {"stray continuation", "a\x80", false},
      {"truncated at end", "\xE2\x82", false},
      {"truncated by ascii", "\xE2" "a\xAC", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above range", "\xF4\x90\x80\x80", false},
      {"invalid lead", "\xFF", false},
      {"latin-1 byte", "J\xF6rg", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(is_utf8(row.bytes), row.valid);
  }
}

}  // namespace
}  // namespace platform
