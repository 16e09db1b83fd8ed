/*
 * Tests ThumbnailEngine::create on accepted and refused paths, watching standard error, the shared
 * kpapi_recording record and, for accepted paths, every allocation made during create. The refused
 * rows differ per system: unpaired UTF-16 surrogates on Windows, malformed UTF-8 bytes elsewhere,
 * plus a NUL case that must report its position. The record is cleared around each test, so its
 * counts start at zero.
 */
#include "renderer/thumbnail_engine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kpapi_recording/recording.hpp"
#include "platform_testing/captured_stderr.hpp"
#include "platform_testing/debug.hpp"
#include "renderer/testing/allocation_log.hpp"

namespace quorvin {
namespace {

using namespace std::string_literals;

using platform::testing::CapturedStderr;
using platform::testing::debug;

// A path from UTF-8 text, on every system (a narrow string would be taken in
// the ANSI code page on Windows).
std::filesystem::path utf8_path(const std::string& text) { return std::u8string(text.begin(), text.end()); }

// One refused path: its label for SCOPED_TRACE, the path, and the exact error that create must
// return.
struct RefusedRow {
  const char* name;
  std::filesystem::path path;
  ThumbnailEngineError expected;
};
const ThumbnailEngineError kInvalid{ThumbnailEngineError::InvalidPath{}};
// For abc, NUL, de the NUL sits at index 3, and the error carries all six units as bytes,
// including the ones after the NUL.
const ThumbnailEngineError kNulAtThree{ThumbnailEngineError::Nul{NulError{3, {'a', 'b', 'c', 0, 'd', 'e'}}}};

#if defined(_WIN32)
// UTF-16 that is not Unicode: unpaired surrogates.
std::vector<RefusedRow> refused_rows() {
  // A path that is both unpaired and holds a NUL yields InvalidPath, not Nul, because create
  // checks the encoding before it searches for a NUL.
  return {
      {"high surrogate at the end", L"C:\\GLSL\xD800"s, kInvalid},
      {"low surrogate alone", L"C:\\\xDC00\\GLSL"s, kInvalid},
      {"unpaired and a NUL", L"C:\\\0\xD800"s, kInvalid},
      {"NUL as fourth unit", L"abc\0de"s, kNulAtThree},
  };
}
#else
// Bytes that are not UTF-8.
std::vector<RefusedRow> refused_rows() {
  // Rows with an embedded NUL use the s literal so the string keeps its bytes past the NUL; a
  // plain literal would turn into a path that ends there.
  return {
      {"stray continuation byte", "/tmp/\x80", kInvalid},    {"byte ff", "/tmp/\xff", kInvalid},
      {"overlong slash", "/tmp/\xc0\xaf", kInvalid},         {"encoded surrogate", "/tmp/\xed\xa0\x80", kInvalid},
      {"above U+10FFFF", "/tmp/\xf4\x90\x80\x80", kInvalid}, {"cut sequence", "/tmp/\xe2\x82", kInvalid},
      {"invalid and a NUL", "/t\0p/\xff"s, kInvalid},        {"NUL as fourth byte", "abc\0de"s, kNulAtThree},
  };
}
#endif

class ThumbnailEngineTest : public testing::Test {
 protected:
  // The record is shared global state; clearing it on both sides keeps one test's constructions
  // and events out of the next.
  void SetUp() override { kpapi_recording::record() = {}; }
  void TearDown() override { kpapi_recording::record() = {}; }
};

TEST_F(ThumbnailEngineTest, ValidPathsReachTheRendererAsTerminatedTextFreedAfterItsConstructor) {
  struct Row {
    const char* name;
    std::string path;
  };
  const Row rows[] = {
      {"ascii", "/opt/quorvin/GLSL"},
      {"two to four byte sequences", "/tmp/\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80/GLSL"},
      {"empty", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared per row as well, since the fixture resets only once per test and each row expects
    // exactly one construction.
    kpapi_recording::record() = {};
    CapturedStderr captured;
    // Only create runs while logging is on, and the engine is still alive at stop, so any delete
    // seen here happened inside create.
    allocation_log::start();
    auto engine = ThumbnailEngine::create(utf8_path(row.path));
    const auto log = allocation_log::stop();
    ASSERT_TRUE(engine.has_value());
    EXPECT_EQ(captured.text(), "ThumbnailRenderer constructor called\n");

    const auto& constructions = kpapi_recording::record().constructions;
    ASSERT_EQ(constructions.size(), 1u);
    EXPECT_EQ(constructions[0].resource_text, row.path);
    const void* text = nullptr;
    // The options begin with the path pointer, so their first bytes give the address the renderer
    // received.
    std::memcpy(&text, constructions[0].options.data(), sizeof text);
    // That address must be a block of path size + 1 bytes, room for the terminator: 18 for
    // /opt/quorvin/GLSL, 1 for the empty path. It must also be deleted exactly once.
    const auto blocks = allocation_log::news_of_size(log, row.path.size() + 1);
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), text), blocks.end());
    EXPECT_EQ(allocation_log::deletes_of(log, text), 1u);
  }
}

TEST_F(ThumbnailEngineTest, PathsThatCannotBecomeTerminatedUtf8TextAreRefused) {
  for (const auto& row : refused_rows()) {
    SCOPED_TRACE(row.name);
    CapturedStderr captured;
    // A refused path writes nothing to standard error and leaves no library event, so the renderer
    // was never built.
    const auto engine = ThumbnailEngine::create(row.path);
    ASSERT_FALSE(engine.has_value());
    EXPECT_EQ(engine.error(), row.expected);
    EXPECT_EQ(captured.text(), "");
    EXPECT_TRUE(kpapi_recording::record().events.empty());
  }
}

TEST_F(ThumbnailEngineTest, EndingTheEngineDestroysTheRendererOnce) {
  CapturedStderr captured;
  {
    auto engine = ThumbnailEngine::create("GLSL");
    ASSERT_TRUE(engine.has_value());
    // Requests add no events: the record ends up holding only the constructor and the destructor.
    for (int i = 0; i < 3; ++i) engine->process_request();
  }
  // Leaving the scope ends the engine; one destructor line and a single destroyed entry show that
  // the renderer's destructor ran once.
  EXPECT_EQ(captured.text(), "ThumbnailRenderer constructor called\nThumbnailRenderer destructor called\n");
  EXPECT_EQ((kpapi_recording::record().events), (std::vector<std::string>{"constructor", "destructor"}));
  EXPECT_EQ(kpapi_recording::record().destroyed.size(), 1u);
}

TEST(ThumbnailEngineError, DebugForms) {
  struct Row {
    const char* name;
    ThumbnailEngineError error;
    std::string expected;
  };
  const Row rows[] = {
      {"invalid path", {ThumbnailEngineError::InvalidPath{}}, "InvalidPath"},
      {"nul", {ThumbnailEngineError::Nul{NulError{1, {'a', 0}}}}, "Nul(NulError(1, [97, 0]))"},
      {"io", {ThumbnailEngineError::IO{platform::IoError::from_kind(platform::IoErrorKind::Other)}}, "IO(Kind(Other))"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(debug(row.error), row.expected);
  }
}

}  // namespace
}  // namespace quorvin
