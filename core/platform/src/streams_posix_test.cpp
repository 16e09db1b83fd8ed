#include "platform/streams.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <asio/co_spawn.hpp>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform_testing/child.hpp"
#include "platform_testing/run.hpp"
#include "platform_testing/runtime_test.hpp"

namespace platform {
namespace {

using testing::run_to_end;
using Count = std::expected<std::size_t, IoError>;

class StdStreamTest : public testing::RuntimeTest {};

// Puts `fd` in the place of the standard descriptor `target` for the scope.
class Redirect {
 public:
  Redirect(int target, int fd) : target_(target), saved_(::dup(target)) {
    if (saved_ < 0 || ::dup2(fd, target_) < 0) std::abort();
  }
  ~Redirect() {
    ::dup2(saved_, target_);
    ::close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int target_;
  int saved_;
};

// Bytes already there are read at once; bytes that come later are read once
// they come, and a closed writer reads as the end either way.
TEST_F(StdStreamTest, ReadsBytesThereNowAndBytesThatComeLater) {
  auto pipe = testing::make_pipe();
  Redirect redirect(STDIN_FILENO, pipe.read.get());
  auto input = StdStream::input(*runtime_);
  std::vector<std::uint8_t> buffer(8);

  testing::write_bytes(pipe.write.get(), std::vector<std::uint8_t>{1, 2});
  EXPECT_EQ(run_to_end(runtime_->io(), input.read_some(buffer)), Count(2));
  EXPECT_EQ(buffer[1], 2);

  std::optional<Count> later;
  asio::co_spawn(runtime_->io(), input.read_some(buffer), [&](std::exception_ptr, Count count) { later = count; });
  runtime_->io().restart();
  (void)runtime_->io().poll();
  EXPECT_FALSE(later) << "read before any byte came";
  testing::write_bytes(pipe.write.get(), std::vector<std::uint8_t>{3, 4, 5});
  runtime_->io().restart();
  while (!later && runtime_->io().run_one_for(std::chrono::seconds(60)) > 0) {
  }
  EXPECT_EQ(later, Count(3));
  EXPECT_EQ(buffer[2], 5);

  pipe.write.reset();
  EXPECT_EQ(run_to_end(runtime_->io(), input.read_some(buffer)), Count(0));
}

// A small write goes out at once; one larger than the pipe holds completes
// while the reader drains it.
TEST_F(StdStreamTest, WritesSmallAndLargeChunksWhole) {
  auto pipe = testing::make_pipe();
  std::vector<std::uint8_t> large(3 * 1024 * 1024 / 2);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> received;
  std::thread reader([&] { received = testing::read_to_end(pipe.read.get()); });
  std::vector<std::uint8_t> expected = {9, 8, 7};
  {
    Redirect redirect(STDOUT_FILENO, pipe.write.get());
    pipe.write.reset();
    auto output = StdStream::output(*runtime_);
    EXPECT_EQ(run_to_end(runtime_->io(), output.write_some(expected)), Count(3));
    std::span<const std::uint8_t> rest(large);
    while (!rest.empty()) {
      const auto written = run_to_end(runtime_->io(), output.write_some(rest));
      if (!written || !*written || **written == 0) {
        ADD_FAILURE() << "the large write stopped";
        break;
      }
      rest = rest.subspan(**written);
    }
  }
  reader.join();
  ASSERT_EQ(received.size(), expected.size() + large.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), received.begin()));
  EXPECT_TRUE(std::equal(large.begin(), large.end(), received.begin() + 3));
}

// A write that waits for room in a full pipe ends, with BrokenPipe, once the
// pipe's reader has gone: the wait must not outlast the reader.
TEST_F(StdStreamTest, AWriteWaitingForRoomFailsOnceTheReaderHasGone) {
  auto pipe = testing::make_pipe();
  Redirect redirect(STDOUT_FILENO, pipe.write.get());
  pipe.write.reset();
  auto output = StdStream::output(*runtime_);
  const std::vector<std::uint8_t> chunk(kMaxTransfer, 1);
  const auto filled = run_to_end(runtime_->io(), output.write_some(chunk));
  ASSERT_TRUE(filled && *filled && **filled > 0 && **filled < chunk.size()) << "the pipe took it all";

  std::optional<Count> waiting;
  asio::co_spawn(runtime_->io(), output.write_some(chunk), [&](std::exception_ptr, Count count) { waiting = count; });
  runtime_->io().restart();
  (void)runtime_->io().poll();
  EXPECT_FALSE(waiting) << "wrote into a full pipe";
  pipe.read.reset();
  runtime_->io().restart();
  while (!waiting && runtime_->io().run_one_for(std::chrono::seconds(60)) > 0) {
  }
  EXPECT_EQ(waiting, Count(std::unexpected(IoError::from_os(EPIPE))));
}

}  // namespace
}  // namespace platform
