#pragma once

// The fixture that the child process tests share on every system: a run
// time, and the test helper program started in a mode of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/block_on.hpp"
#include "platform/process.hpp"
#include "platform_testing/runtime_test.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace platform::child_test {

#if defined(_WIN32)
inline void set_helper_mode(const char* mode) { ::SetEnvironmentVariableA("PLATFORM_TEST_CHILD", mode); }
#else
inline void set_helper_mode(const char* mode) {
  if (mode) {
    ::setenv("PLATFORM_TEST_CHILD", mode, 1);
  } else {
    ::unsetenv("PLATFORM_TEST_CHILD");
  }
}
#endif

class ChildTest : public testing::RuntimeTest {
 protected:
  // Starts `program` with the helper's mode set to `mode`.
  std::expected<Child, IoError> spawn(const std::string& mode,
                                      const std::filesystem::path& program = PLATFORM_TEST_CHILD_PATH) {
    set_helper_mode(mode.c_str());
    auto child = Child::spawn(*runtime_, program);
    set_helper_mode(nullptr);
    return child;
  }

  Child spawn_helper(const std::string& mode, const std::filesystem::path& program = PLATFORM_TEST_CHILD_PATH) {
    auto child = spawn(mode, program);
    if (!child) {
      std::ostringstream message;
      message << "spawn failed: " << child.error();
      throw std::runtime_error(message.str());
    }
    return std::move(*child);
  }

  std::expected<std::uint32_t, IoError> wait(Child& child) { return block_on(runtime_->io(), child.wait()); }

  std::string read_all(PipeStream& stream) {
    std::string text;
    std::vector<std::uint8_t> buffer(256);
    for (;;) {
      auto count = block_on(runtime_->io(), stream.read_some(buffer));
      if (!count || *count == 0) return text;
      text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*count));
    }
  }
};

}  // namespace platform::child_test
