#include "platform/print_line.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace platform {
namespace {

// Put under std::cerr while it lives: keeps each write that reaches it apart,
// as the standard error stream passes each on in one system call.
class RecordedWrites : public std::streambuf {
 public:
  RecordedWrites() : previous_(std::cerr.rdbuf(this)) {}
  ~RecordedWrites() override { std::cerr.rdbuf(previous_); }
  RecordedWrites(const RecordedWrites&) = delete;
  RecordedWrites& operator=(const RecordedWrites&) = delete;

  std::vector<std::string> writes;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    writes.emplace_back(bytes, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) writes.emplace_back(1, traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  std::streambuf* previous_;
};

// Formats as `count` writes of one character each, as an escaped text does.
struct Characters {
  std::size_t count;
  friend std::ostream& operator<<(std::ostream& out, Characters characters) {
    for (std::size_t i = 0; i < characters.count; ++i) out << static_cast<char>('a' + i % 26);
    return out;
  }
};

std::string characters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST(PrintLine, AShortLineIsOneWriteALongOneIsWrittenWholeInPiecesOfTheLimit) {
  constexpr std::size_t kLimit = kWholeLineLimit;
  // The fixed parts: "[test] ", " ", the number 42 and the line feed.
  constexpr std::size_t kFixed = 7 + 1 + 2 + 1;
  struct Row {
    const char* name;
    std::size_t text;        // a part written in one go
    std::size_t characters;  // a part written a character at a time
  };
  const Row rows[] = {
      {"usual", 20, 10},
      {"the limit exactly, by its text", kLimit - kFixed, 0},
      {"the limit exactly, by its characters", 0, kLimit - kFixed},
      {"a byte over", kLimit - kFixed + 1, 0},
      {"a text of several limits", 3 * kLimit + 5, 7},
      {"characters of several limits", 9, 3 * kLimit + 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text(row.text, '\x1f');
    std::vector<std::string> writes;
    {
      RecordedWrites recorded;
      print_line("[test] ", text, " ", Characters{row.characters}, 42, "\n");
      writes = recorded.writes;
    }
    const std::string line = "[test] " + text + " " + characters(row.characters) + "42\n";

    std::string joined;
    for (const std::string& write : writes) {
      EXPECT_LE(write.size(), kLimit);
      joined += write;
    }
    EXPECT_EQ(joined, line);
    // Only the last write may be short of the limit.
    EXPECT_EQ(writes.size(), (line.size() + kLimit - 1) / kLimit);
  }
}

}  // namespace
}  // namespace platform
