/*
 * Reads a child's standard output and standard error against a deadline, built on the per-OS
 * `detail::timed_read`. Each call turns its `patience` into one deadline shared by all its reads,
 * so the whole call is bounded rather than each read. Standard error is split into lines through
 * `stderr_pending_`, which keeps the bytes read past the last returned newline until the next
 * call.
 */
#include "platform_testing/child_process.hpp"

#include <utility>

#include "timed_read.hpp"

namespace platform::testing {

using detail::Clock;

namespace {

// Negative once the deadline has passed, which timed_read treats as no time left.
std::chrono::milliseconds left_until(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

}  // namespace

// Gives fewer than `count` bytes when the deadline passes or the writer closes first: asked for 10
// with 4 sent before close, it returns those 4.
std::vector<std::uint8_t> ChildProcess::read_stdout(std::size_t count, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<std::uint8_t> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    const auto got = detail::timed_read(stdout_, bytes.data() + filled, count - filled, deadline);
    if (!got || *got == 0) break;
    filled += *got;
  }
  bytes.resize(filled);
  return bytes;
}

// Collects until end of output or the deadline. A timeout returns what arrived so far, with no
// sign that more may follow.
std::vector<std::uint8_t> ChildProcess::read_stdout_to_end(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const auto got = detail::timed_read(stdout_, chunk, sizeof chunk, deadline);
    if (!got || *got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + *got);
  }
}

std::optional<std::string> ChildProcess::read_stderr_line(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    // A line already buffered is returned without reading, even after the deadline. Its '\n' is
    // dropped and the rest stays pending.
    if (const auto end = stderr_pending_.find('\n'); end != std::string::npos) {
      std::string line = stderr_pending_.substr(0, end);
      stderr_pending_.erase(0, end + 1);
      return line;
    }
    std::uint8_t chunk[4096];
    const auto got = detail::timed_read(stderr_, chunk, sizeof chunk, deadline);
    // On timeout, partial text stays pending for a later call.
    if (!got) return std::nullopt;
    // At end of stream the unterminated remainder is the last line. Pending is then empty, so the
    // next call returns nothing.
    if (*got == 0) {
      if (stderr_pending_.empty()) return std::nullopt;
      return std::exchange(stderr_pending_, {});
    }
    stderr_pending_.append(reinterpret_cast<const char*>(chunk), *got);
  }
}

// Every line read before the single deadline or the stream's end, without their newlines.
std::vector<std::string> ChildProcess::read_stderr_lines(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<std::string> lines;
  while (auto line = read_stderr_line(left_until(deadline))) lines.push_back(std::move(*line));
  return lines;
}

}  // namespace platform::testing
