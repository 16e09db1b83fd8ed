#pragma once

#include <sstream>
#include <streambuf>
#include <string>

namespace platform::testing {

// Puts a buffer of its own under std::cerr while it lives, keeping the text
// written and what of it had been flushed.
class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything written so far.
  [[nodiscard]] std::string text() const { return buffer_.str(); }
  // The text as it stood at the last flush.
  [[nodiscard]] const std::string& flushed() const { return buffer_.flushed; }

 private:
  struct Buffer : std::stringbuf {
    std::string flushed;
    int sync() override {
      flushed = str();
      return 0;
    }
  };
  Buffer buffer_;
  std::streambuf* previous_;
};

}  // namespace platform::testing
