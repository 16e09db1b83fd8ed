/*
 * Checks PipeStream on both ends of a pipe from the test helpers: bytes written reach the reader,
 * a closed writer reads as the end, a write with no reader fails as BrokenPipe, and a stream that
 * could not take its descriptor fails every transfer. run_to_end drives each awaitable on the
 * runtime's io_context.
 */
#include "platform/streams.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform_testing/pipe.hpp"
#include "platform_testing/run.hpp"
#include "platform_testing/runtime_test.hpp"

namespace platform {
namespace {

using testing::run_to_end;
using Count = std::expected<std::size_t, IoError>;

class PipeStreamTest : public testing::RuntimeTest {};

TEST_F(PipeStreamTest, MovesBytesAndReadsTheClosedWriterAsTheEnd) {
  auto pipe = testing::make_pipe();
  PipeStream reader(*runtime_, std::move(pipe.read));
  {
    // The writer lives only in this block, so its end is closed before the second read, which then
    // returns 0 and does not wait.
    PipeStream writer(*runtime_, std::move(pipe.write));
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(run_to_end(runtime_->io(), writer.write_some(bytes)), Count(3));
    EXPECT_TRUE(run_to_end(runtime_->io(), writer.flush()).value());
  }
  std::vector<std::uint8_t> buffer(8);
  EXPECT_EQ(run_to_end(runtime_->io(), reader.read_some(buffer)), Count(3));
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 3), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(run_to_end(runtime_->io(), reader.read_some(buffer)), Count(0));
}

TEST_F(PipeStreamTest, WritingWithoutAReaderIsBrokenPipe) {
  auto pipe = testing::make_pipe();
  // The read end is closed first, so the pipe has no reader and the write fails at once.
  pipe.read.reset();
  PipeStream writer(*runtime_, std::move(pipe.write));
  const std::uint8_t byte = 0;
  const auto written = run_to_end(runtime_->io(), writer.write_some({&byte, 1}));
  ASSERT_TRUE(written);
  ASSERT_FALSE(*written);
  // EPIPE; on Windows ERROR_NO_DATA.
  EXPECT_TRUE(written->error().os_code());
  EXPECT_EQ(written->error().kind(), IoErrorKind::BrokenPipe);
}

TEST_F(PipeStreamTest, AnUnusableDescriptorFailsEveryTransfer) {
  // If assigning the descriptor fails, the constructor keeps the error in setup_error_, and both
  // transfers return it before any system call.
  PipeStream stream(*runtime_, PipeEnd());
  std::uint8_t byte = 0;
  const auto read = run_to_end(runtime_->io(), stream.read_some({&byte, 1}));
  ASSERT_TRUE(read);
  EXPECT_FALSE(*read);
  const auto written = run_to_end(runtime_->io(), stream.write_some({&byte, 1}));
  ASSERT_TRUE(written);
  EXPECT_FALSE(*written);
}

}  // namespace
}  // namespace platform
