/*
 * Checks the packet framing. read_packet takes an eight-byte little-endian length and then exactly
 * that many body bytes. It rejects lengths over kMaxPacketLength and tells an end inside the
 * length from an end inside the body. write_packet sends the length, then the body, then flushes,
 * and returns the body size. Most tests drive PipeStreams on the test's run time. Recording and
 * ScriptedWriter take a stream's place to see transfer sizes or to force failures. EchoTest runs a
 * child that echoes packets over its standard streams.
 */
#include "media_common/pipes/packet.hpp"

#include <asio/co_spawn.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>

#include "platform/process.hpp"
#include "platform/streams.hpp"
#include "platform_testing/pipe.hpp"
#include "platform_testing/processes.hpp"
#include "platform_testing/run.hpp"
#include "platform_testing/runtime_test.hpp"
#include "platform_testing/system_errors.hpp"

namespace media::common {
namespace {

using namespace std::chrono_literals;
using platform::IoError;
using platform::IoErrorKind;
using platform::PipeStream;
using platform::testing::run_to_end;
using Bytes = std::vector<std::uint8_t>;
using Body = std::expected<Bytes, IoError>;
using Written = std::expected<std::uint64_t, IoError>;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// These are the same prefix bytes the framing writes, so expected streams are built the way the
// writer builds them.
Bytes length_bytes(std::uint64_t length) {
  const auto bytes = detail::encode_length(length);
  return Bytes(bytes.begin(), bytes.end());
}

// The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
Bytes random_bytes(std::size_t size) {
  std::mt19937 generator(7);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

// A stream wrapper that records how many bytes each transfer moved.
template <typename Stream>
struct Recording {
  Stream& stream;
  std::vector<std::size_t> reads;
  std::vector<std::size_t> writes;

  // Only successful transfers are recorded; failed ones pass through unrecorded.
  asio::awaitable<std::expected<std::size_t, IoError>> read_some(std::span<std::uint8_t> buffer) {
    auto count = co_await stream.read_some(buffer);
    if (count) reads.push_back(*count);
    co_return count;
  }
  asio::awaitable<std::expected<std::size_t, IoError>> write_some(std::span<const std::uint8_t> bytes) {
    auto count = co_await stream.write_some(bytes);
    if (count) writes.push_back(*count);
    co_return count;
  }
  asio::awaitable<std::expected<void, IoError>> flush() { return stream.flush(); }
};

// A writer that accepts at most `accept` bytes per write and whose flush
// fails with the OS error `flush_errno` unless it is 0.
struct ScriptedWriter {
  // With accept set to 0, every write reports zero bytes, which the framing must turn into
  // WriteZero.
  std::size_t accept;
  int flush_errno;

  // The bytes are only counted, never kept.
  asio::awaitable<std::expected<std::size_t, IoError>> write_some(std::span<const std::uint8_t> bytes) {
    co_return std::min(bytes.size(), accept);
  }
  asio::awaitable<std::expected<void, IoError>> flush() {
    if (flush_errno != 0) co_return std::unexpected(IoError::from_os(flush_errno));
    co_return std::expected<void, IoError>{};
  }
};

class PacketTest : public platform::testing::RuntimeTest {
 protected:
  asio::io_context& io() { return runtime_->io(); }
};

TEST_F(PacketTest, ReadsOnePacketOrTheErrorThatEndsIt) {
  struct Row {
    const char* name;
    Bytes stream;
    bool writer_closes;  // otherwise the writer stays open: no waiting for more
    Body expected;
  };
  const auto eof = std::unexpected(IoError::from_kind(IoErrorKind::UnexpectedEof));
  const auto early_eof = std::unexpected(IoError::from_kind(IoErrorKind::UnexpectedEof, "early eof"));
  // Rows where the writer stays open show that the read ends without waiting for data that never
  // comes. An empty body needs no body read, and an over-limit length is rejected as soon as it is
  // read. The limit is 268435456 (2^28), so one more than that fails, as does the largest 64-bit
  // length. Five length bytes followed by an end give UnexpectedEof without a message; an end
  // inside the body adds "early eof".
  const Row rows[] = {
      {"empty body", length_bytes(0), false, Bytes{}},
      {"reply", {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02, 0x0a, 0x00}, false, Bytes{0x0a, 0x02, 0x0a, 0x00}},
      {"writer closed before the first byte", {}, true, eof},
      {"end after 5 length bytes", {0x04, 0, 0, 0, 0}, true, eof},
      {"end after 2 of 4 body bytes", {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02}, true, early_eof},
      {"end right after a non-zero length", length_bytes(4), true, early_eof},
      {"length over the limit", length_bytes(kMaxPacketLength + 1), false,
       std::unexpected(IoError::from_kind(IoErrorKind::InvalidData,
                                          "packet length 268435457 exceeds the limit of 268435456 bytes"))},
      {"largest length", length_bytes(UINT64_MAX), false,
       std::unexpected(IoError::from_kind(IoErrorKind::InvalidData,
                                          "packet length 18446744073709551615 exceeds the limit of 268435456 bytes"))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto pipe = platform::testing::make_pipe();
    platform::testing::write_bytes(pipe.write.get(), row.stream);
    if (row.writer_closes) pipe.write.reset();
    PipeStream reader(*runtime_, std::move(pipe.read));
    const auto body = run_to_end(io(), read_packet(reader));
    // run_to_end yields nothing while the read is still pending, which here would mean it waited
    // for more input.
    ASSERT_TRUE(body) << "still waiting";
    EXPECT_EQ(*body, row.expected);
    if (*body) {
      // The returned body holds no spare capacity beyond its size.
      EXPECT_EQ((*body)->capacity(), (*body)->size());
    }
  }
}

TEST_F(PacketTest, WritesTheLengthThenTheBody) {
  struct Row {
    const char* name;
    Bytes body;
    Bytes expected;
  };
  const Row rows[] = {
      {"empty body", {}, Bytes(8, 0)},
      {"reply", {0x0a, 0x02, 0x0a, 0x00}, {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02, 0x0a, 0x00}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto pipe = platform::testing::make_pipe();
    {
      PipeStream writer(*runtime_, std::move(pipe.write));
      // The returned count is the body's size; the eight prefix bytes are not counted.
      EXPECT_EQ(run_to_end(io(), write_packet(writer, row.body)), Written(row.body.size()));
    }
    // The writer's scope has ended and closed the write end, so reading to the end terminates.
    EXPECT_EQ(platform::testing::read_to_end(pipe.read.get()), row.expected);
  }
}

// A std::string and a span over a vector are both accepted as bodies and framed alike.
TEST_F(PacketTest, TakesAnyContiguousBytesAsTheBody) {
  auto pipe = platform::testing::make_pipe();
  {
    PipeStream writer(*runtime_, std::move(pipe.write));
    const Bytes owned = {1, 2};
    ASSERT_TRUE(run_to_end(io(), write_packet(writer, std::string("ab"))).value());
    ASSERT_TRUE(run_to_end(io(), write_packet(writer, std::span(owned))).value());
  }
  EXPECT_EQ(platform::testing::read_to_end(pipe.read.get()),
            concat({length_bytes(2), {'a', 'b'}, length_bytes(2), {1, 2}}));
}

// The zero length between the packets must come back as an empty packet. Each read must take only
// its own packet's bytes from a pipe that already holds all of them.
TEST_F(PacketTest, ReadsBackToBackPacketsOneAtATime) {
  auto pipe = platform::testing::make_pipe();
  const Bytes first = {1, 2, 3};
  const Bytes second = {4, 5};
  // Both packets wait in the pipe before the first read.
  platform::testing::write_bytes(pipe.write.get(),
                                 concat({length_bytes(first.size()), first, length_bytes(0), length_bytes(2), second}));
  PipeStream reader(*runtime_, std::move(pipe.read));
  EXPECT_EQ(run_to_end(io(), read_packet(reader)), Body(first));
  EXPECT_EQ(run_to_end(io(), read_packet(reader)), Body(Bytes{}));
  EXPECT_EQ(run_to_end(io(), read_packet(reader)), Body(second));
}

TEST_F(PacketTest, PutsTogetherALengthThatArrivesInPieces) {
  auto pipe = platform::testing::make_pipe();
  PipeStream stream(*runtime_, std::move(pipe.read));
  Recording<PipeStream> reader{stream, {}, {}};
  const Bytes packet = {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02, 0x0a, 0x00};
  // Only three of the eight length bytes are written before the read starts.
  platform::testing::write_bytes(pipe.write.get(), std::span(packet).first(3));
  std::optional<Body> body;
  asio::co_spawn(io(), read_packet(reader), [&](std::exception_ptr, Body result) { body = std::move(result); });
  // The loop below runs until the first read returns its three bytes, so the remaining nine bytes
  // arrive as a separate piece. The deadline keeps a stuck read from hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (reader.reads.empty() && std::chrono::steady_clock::now() < deadline) io().run_one_for(10ms);
  platform::testing::write_bytes(pipe.write.get(), std::span(packet).subspan(3));
  while (!body && std::chrono::steady_clock::now() < deadline) io().run_one_for(10ms);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, Body(Bytes{0x0a, 0x02, 0x0a, 0x00}));
  // After the split, the reader asks only for the five length bytes still missing, not for all
  // nine available, and then for the four body bytes.
  EXPECT_EQ(reader.reads, (std::vector<std::size_t>{3, 5, 4}));
}

TEST_F(PacketTest, CarriesAMultiMegabyteBodyInManyTransfers) {
  auto pipe = platform::testing::make_pipe();
  PipeStream write_end(*runtime_, std::move(pipe.write));
  PipeStream read_end(*runtime_, std::move(pipe.read));
  Recording<PipeStream> writer{write_end, {}, {}};
  Recording<PipeStream> reader{read_end, {}, {}};
  const Bytes sent = random_bytes(6 * 1024 * 1024 + 5);
  std::optional<Written> written;
  // The writer is spawned and the reader runs on the same io_context, so the two take turns.
  asio::co_spawn(io(), write_packet(writer, std::span(sent)),
                 [&](std::exception_ptr, Written result) { written = result; });
  const auto received = run_to_end(io(), read_packet(reader));
  ASSERT_TRUE(received);
  ASSERT_TRUE(*received);
  EXPECT_TRUE(**received == sent);
  EXPECT_EQ(written, Written(sent.size()));
  // More than two transfers on each side show that the body was split rather than moved in one
  // call.
  EXPECT_GT(writer.writes.size(), 2u);
  EXPECT_GT(reader.reads.size(), 2u);
}

// With the read end closed, both a small body and a 1 MiB body fail with the OS broken-pipe error,
// returned as a value.
TEST_F(PacketTest, WritingToAPipeWithoutReaderIsBrokenPipe) {
  for (const std::size_t size : {std::size_t{4}, std::size_t{1024 * 1024}}) {
    SCOPED_TRACE(size);
    auto pipe = platform::testing::make_pipe();
    pipe.read.reset();
    PipeStream writer(*runtime_, std::move(pipe.write));
    EXPECT_EQ(run_to_end(io(), write_packet(writer, Bytes(size))),
              Written(std::unexpected(IoError::from_os(platform::testing::broken_pipe().code))));
  }
}

TEST_F(PacketTest, WriterFailuresEndTheWrite) {
  struct Row {
    const char* name;
    ScriptedWriter writer;
    Written expected;
  };
  // A writer that accepts nothing ends with WriteZero. A failing flush is returned as its OS error
  // after the writes have succeeded three bytes at a time. A writer that takes one byte per call
  // still completes and returns the body size 4.
  const Row rows[] = {
      {"accepts nothing",
       {0, 0},
       std::unexpected(IoError::from_kind(IoErrorKind::WriteZero, "failed to write whole buffer"))},
      {"flush fails", {3, EIO}, std::unexpected(IoError::from_os(EIO))},
      {"one byte at a time", {1, 0}, 4},
  };
  for (auto row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run_to_end(io(), write_packet(row.writer, Bytes{1, 2, 3, 4})), row.expected);
  }
}

// The standard streams, through a program that echoes packets on its own.
class EchoTest : public PacketTest {
 protected:
  // Each test gets a fresh child; a failed spawn stops the test before child_ is used.
  void SetUp() override {
    PacketTest::SetUp();
    auto started = platform::Child::spawn(*runtime_, PACKET_ECHO);
    ASSERT_TRUE(started);
    child_.emplace(std::move(*started));
  }
  void TearDown() override {
    // Ends the child whether or not the test has already seen it exit.
    if (child_) platform::testing::end_process(child_->pid());
  }

  // Its exit code (128 + the signal that ended it on POSIX), or nothing when
  // it is still running.
  std::optional<std::uint32_t> exit_code() {
    // run_to_end returns nothing while the wait is still pending; that case and an empty exit code
    // both come out as nothing.
    const auto code = run_to_end(io(), child_->wait());
    if (!code || !*code) return std::nullopt;
    return **code;
  }

  std::optional<platform::Child> child_;
};

TEST_F(EchoTest, EchoesPacketsOnItsStandardStreamsUntilTheInputEnds) {
  // The empty body, a small body and a 3 MiB body check that each one is echoed whole and in
  // order.
  const std::vector<Bytes> bodies = {{}, {0x0a, 0x02, 0x0a, 0x00}, random_bytes(3 * 1024 * 1024)};
  std::optional<std::expected<void, IoError>> sent;
  auto send = [&]() -> asio::awaitable<std::expected<void, IoError>> {
    // The stdin stream lives in the coroutine frame, so the child's input closes when send
    // finishes.
    PipeStream writer = *child_->take_stdin();
    for (const auto& body : bodies) {
      if (auto written = co_await write_packet(writer, std::span(body)); !written) {
        co_return std::unexpected(written.error());
      }
    }
    co_return std::expected<void, IoError>{};
  };
  asio::co_spawn(io(), send(), [&](std::exception_ptr, std::expected<void, IoError> result) { sent = result; });
  PipeStream reader = *child_->take_stdout();
  for (const auto& body : bodies) {
    EXPECT_EQ(run_to_end(io(), read_packet(reader)), Body(body));
  }
  ASSERT_TRUE(sent);
  EXPECT_TRUE(*sent);
  // The writer has ended with the sending coroutine: the input is closed.
  EXPECT_EQ(run_to_end(io(), read_packet(reader)),
            Body(std::unexpected(IoError::from_kind(IoErrorKind::UnexpectedEof))));
  // The echo program treats the end of its input as a failed read and exits with 1.
  EXPECT_EQ(exit_code(), 1u);
}

// The child's stdout is taken and dropped at once, so its first echo finds no reader. Exit code 2
// shows that write_packet returned the broken pipe as an error instead of the process being ended
// by a signal.
TEST_F(EchoTest, AnOutputWithoutReaderIsAnErrorNotASignal) {
  (void)child_->take_stdout();
  {
    PipeStream writer = *child_->take_stdin();
    ASSERT_TRUE(run_to_end(io(), write_packet(writer, Bytes{1})).value());
  }
  EXPECT_EQ(exit_code(), 2u) << "not 128 + a signal";
}

}  // namespace
}  // namespace media::common
