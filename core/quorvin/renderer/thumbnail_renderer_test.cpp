/*
 * Checks the renderer wrapper through the shared record kpapi_recording fills: the options the
 * library saw, the block it was built in, and the order of constructor and destructor events. It
 * also checks the lines written to standard error. SetUp and TearDown clear that record, and
 * allocation_log brackets exactly the calls whose allocations are counted.
 */
#include "renderer/thumbnail_renderer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "kpapi_recording/recording.hpp"
#include "platform_testing/captured_stderr.hpp"
#include "renderer/testing/allocation_log.hpp"

namespace quorvin {
namespace {

using platform::testing::CapturedStderr;

constexpr const char* kConstructorLine = "ThumbnailRenderer constructor called\n";
constexpr const char* kDestructorLine = "ThumbnailRenderer destructor called\n";

class ThumbnailRendererTest : public testing::Test {
 protected:
  void SetUp() override { kpapi_recording::record() = {}; }
  void TearDown() override { kpapi_recording::record() = {}; }
};

TEST_F(ThumbnailRendererTest, OptionsCarryThePathAndTheFourFixedValues) {
  const char path[] = "/opt/quorvin/GLSL";
  { ThumbnailRenderer renderer(path); }

  const auto& constructions = kpapi_recording::record().constructions;
  ASSERT_EQ(constructions.size(), 1u);
  const auto& seen = constructions[0].options;
  EXPECT_EQ(constructions[0].resource_text, path);

  // Every byte but the five members is as the library's default left it.
  auto expected = kpapi_recording::default_options_bytes();
  // The options hold the pointer, not a copy, so the expected bytes carry this very array's
  // address.
  const char* address = path;
  const std::uint32_t backend = 2;
  const std::uint64_t zero = 0;
  // The five writes follow the constructor's assignments in order: the path's address, 2, false,
  // true and a zero eight-byte value, at offsets 0, 8, 12, 24 and 48.
  std::memcpy(&expected[0], &address, 8);
  std::memcpy(&expected[8], &backend, 4);
  expected[12] = std::byte{0};
  expected[24] = std::byte{1};
  std::memcpy(&expected[48], &zero, 8);
  EXPECT_EQ(seen, expected);
}

TEST_F(ThumbnailRendererTest, OneBlockOf880BytesReleasedOnceThroughTheVirtualDestructor) {
  std::optional<ThumbnailRenderer> renderer;
  allocation_log::start();
  renderer.emplace("GLSL");
  const auto built = allocation_log::stop();

  // Exactly one 880-byte allocation may occur while constructing, and the record must name that
  // block as the constructed object.
  const auto blocks = allocation_log::news_of_size(built, 880);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(kpapi_recording::record().constructions.size(), 1u);
  EXPECT_EQ(kpapi_recording::record().constructions[0].object, blocks[0]);

  // A second logging window isolates the reset. The block must be deleted exactly once there, and
  // the destroyed list must name it, which shows the delete reached the library's destructor.
  allocation_log::start();
  renderer.reset();
  const auto destroyed = allocation_log::stop();

  EXPECT_EQ(kpapi_recording::record().destroyed, std::vector<const void*>{blocks[0]});
  EXPECT_EQ(allocation_log::deletes_of(destroyed, blocks[0]), 1u);
  EXPECT_EQ((kpapi_recording::record().events), (std::vector<std::string>{"constructor", "destructor"}));
}

TEST_F(ThumbnailRendererTest, LinesAreWrittenAndFlushedAtConstructionAndDestruction) {
  CapturedStderr captured;
  std::optional<ThumbnailRenderer> renderer;
  renderer.emplace("GLSL");
  EXPECT_EQ(captured.text(), kConstructorLine);
  // flushed() already matches right after construction, so the line was flushed before the
  // constructor returned.
  EXPECT_EQ(captured.flushed(), kConstructorLine);

  // process_request writes nothing and records nothing: only the constructor event remains.
  for (int i = 0; i < 3; ++i) renderer->process_request();
  EXPECT_EQ(captured.text(), kConstructorLine);
  EXPECT_EQ(kpapi_recording::record().events.size(), 1u);

  renderer.reset();
  EXPECT_EQ(captured.text(), std::string(kConstructorLine) + kDestructorLine);
  EXPECT_EQ(captured.flushed(), captured.text());
}

TEST_F(ThumbnailRendererTest, ThrowingLibraryConstructorFreesTheBlockAndPassesTheExceptionOn) {
  kpapi_recording::record().throw_from_constructor = true;
  CapturedStderr captured;
  // The library throws from its constructor. The 880-byte block is still deleted once, the
  // destroyed list stays empty because no destructor ran, and the constructor line is already
  // written.
  allocation_log::start();
  EXPECT_THROW(ThumbnailRenderer renderer("GLSL"), kpapi_recording::ConstructorFailure);
  const auto log = allocation_log::stop();

  const auto blocks = allocation_log::news_of_size(log, 880);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(allocation_log::deletes_of(log, blocks[0]), 1u);
  EXPECT_TRUE(kpapi_recording::record().destroyed.empty());
  EXPECT_EQ(captured.text(), kConstructorLine);
}

}  // namespace
}  // namespace quorvin
