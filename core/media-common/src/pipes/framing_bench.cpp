// Throughput of the packet framing over a real pipe against a plain blocking
// read/write loop moving the same bytes over the same kind of pipe. Writer and
// reader run on two threads, as the two programs would; each framing side has
// its own run time.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "media_common/pipes/packet.hpp"
#include "platform/runtime.hpp"
#include "platform/streams.hpp"
#include "platform_testing/child.hpp"

namespace {

constexpr std::size_t kBodySize = 4 * 1024 * 1024;
constexpr int kPackets = 64;
constexpr int kRounds = 9;
constexpr double kTotalBytes = double(kPackets) * (kBodySize + 8);

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(1);
}

using platform::testing::make_pipe;
using platform::testing::Pipe;

// Seconds that `writer` and `reader`, each on its own thread, take together.
double timed(const std::function<void()>& writer, const std::function<void()>& reader) {
  const auto start = std::chrono::steady_clock::now();
  std::thread writing(writer);
  reader();
  writing.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain loop: blocking system calls, each offered as many bytes as the
// framing offers (a whole packet, or whatever is left of it), on a pipe of
// `capacity` bytes (0: the system's default).
double plain_loop(int capacity) {
  Pipe pipe = make_pipe();
  if (capacity > 0 && ::fcntl(pipe.write.get(), F_SETPIPE_SZ, capacity) < 0) die("F_SETPIPE_SZ");
  std::vector<std::uint8_t> source(kBodySize + 8, 1);
  std::vector<std::uint8_t> sink(kBodySize + 8);
  auto writer = [&] {
    for (int i = 0; i < kPackets; ++i) {
      for (std::size_t done = 0; done < source.size();) {
        const ssize_t count = ::write(pipe.write.get(), source.data() + done, source.size() - done);
        if (count <= 0) die("write");
        done += static_cast<std::size_t>(count);
      }
    }
  };
  auto reader = [&] {
    for (int i = 0; i < kPackets; ++i) {
      for (std::size_t done = 0; done < sink.size();) {
        const ssize_t count = ::read(pipe.read.get(), sink.data() + done, sink.size() - done);
        if (count <= 0) die("read");
        done += static_cast<std::size_t>(count);
      }
    }
  };
  return timed(writer, reader);
}

template <typename Stream>
asio::awaitable<void> write_packets(Stream& stream, const std::vector<std::uint8_t>& body) {
  for (int i = 0; i < kPackets; ++i) {
    if (!co_await media::common::write_packet(stream, std::span(body))) die("write_packet");
  }
}

template <typename Stream>
asio::awaitable<void> read_packets(Stream& stream) {
  for (int i = 0; i < kPackets; ++i) {
    auto body = co_await media::common::read_packet(stream);
    if (!body || body->size() != kBodySize) die("read_packet");
  }
}

// A stream that makes its blocking system calls inline, without suspending:
// the framing's own cost, apart from how a stream waits.
struct InlineStream {
  int fd;

  asio::awaitable<std::expected<std::size_t, platform::IoError>> read_some(std::span<std::uint8_t> buffer) {
    const ssize_t count = ::read(fd, buffer.data(), std::min(buffer.size(), platform::kMaxTransfer));
    if (count < 0) co_return std::unexpected(platform::IoError::last_os_error());
    co_return static_cast<std::size_t>(count);
  }
  asio::awaitable<std::expected<std::size_t, platform::IoError>> write_some(std::span<const std::uint8_t> bytes) {
    const ssize_t count = ::write(fd, bytes.data(), std::min(bytes.size(), platform::kMaxTransfer));
    if (count < 0) co_return std::unexpected(platform::IoError::last_os_error());
    co_return static_cast<std::size_t>(count);
  }
  asio::awaitable<std::expected<void, platform::IoError>> flush() {
    co_return std::expected<void, platform::IoError>{};
  }
};

// Runs `operation` on a new run time of this thread until it ends.
template <typename Make>
void on_own_runtime(Make make) {
  auto runtime = platform::Runtime::create();
  if (!runtime) die("runtime");
  asio::co_spawn((*runtime)->io(), make(**runtime), asio::detached);
  (*runtime)->io().run();
}

double framing_inline() {
  Pipe pipe = make_pipe();
  const std::vector<std::uint8_t> body(kBodySize, 1);
  auto writer = [&] {
    on_own_runtime([&](platform::Runtime&) -> asio::awaitable<void> {
      InlineStream stream{pipe.write.get()};
      co_await write_packets(stream, body);
    });
  };
  auto reader = [&] {
    on_own_runtime([&](platform::Runtime&) -> asio::awaitable<void> {
      InlineStream stream{pipe.read.get()};
      co_await read_packets(stream);
    });
  };
  return timed(writer, reader);
}

double framing_on_pipe_streams() {
  Pipe pipe = make_pipe();
  const std::vector<std::uint8_t> body(kBodySize, 1);
  auto writer = [&] {
    on_own_runtime([&](platform::Runtime& runtime) -> asio::awaitable<void> {
      platform::PipeStream stream(runtime, std::move(pipe.write));
      co_await write_packets(stream, body);
    });
  };
  auto reader = [&] {
    on_own_runtime([&](platform::Runtime& runtime) -> asio::awaitable<void> {
      platform::PipeStream stream(runtime, std::move(pipe.read));
      co_await read_packets(stream);
    });
  };
  return timed(writer, reader);
}

// The same through the standard streams, which never make their descriptors
// non-blocking: the pipe stands in for this process's standard input and
// output.
double framing_on_std_streams() {
  Pipe pipe = make_pipe();
  const std::vector<std::uint8_t> body(kBodySize, 1);
  if (::dup2(pipe.read.get(), STDIN_FILENO) < 0 || ::dup2(pipe.write.get(), STDOUT_FILENO) < 0) die("dup2");
  pipe = {};
  auto writer = [&] {
    on_own_runtime([&](platform::Runtime& runtime) -> asio::awaitable<void> {
      auto stream = platform::StdStream::output(runtime);
      co_await write_packets(stream, body);
    });
  };
  auto reader = [&] {
    on_own_runtime([&](platform::Runtime& runtime) -> asio::awaitable<void> {
      auto stream = platform::StdStream::input(runtime);
      co_await read_packets(stream);
    });
  };
  return timed(writer, reader);
}

}  // namespace

int main() {
  const int saved_input = ::dup(STDIN_FILENO);
  const int saved_output = ::dup(STDOUT_FILENO);
  if (saved_input < 0 || saved_output < 0) die("dup");

  // Rounds alternate, so that a busy spell of the machine hits all alike.
  double plain = 1e9, plain_default = 1e9, inline_framing = 1e9, pipes = 1e9, std_streams = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    plain = std::min(plain, plain_loop(platform::kPipeCapacity));
    pipes = std::min(pipes, framing_on_pipe_streams());
    plain_default = std::min(plain_default, plain_loop(0));
    inline_framing = std::min(inline_framing, framing_inline());
    std_streams = std::min(std_streams, framing_on_std_streams());
  }
  if (::dup2(saved_input, STDIN_FILENO) < 0 || ::dup2(saved_output, STDOUT_FILENO) < 0) die("dup2");

  auto line = [&](const char* name, double seconds) {
    std::cout << name << kTotalBytes / seconds / 1e6 << " MB/s, " << plain / seconds << "x the plain loop\n";
  };
  std::cout << kPackets << " packets of " << kBodySize << " bytes, best of " << kRounds << " rounds\n";
  line("plain loop (pipe as PipeStream's): ", plain);
  line("framing on PipeStream (reactor):   ", pipes);
  line("plain loop on a default pipe:      ", plain_default);
  line("framing on inline blocking calls:  ", inline_framing);
  line("framing on StdStream:               ", std_streams);
  return 0;
}
