#include "platform_testing/child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/streams.hpp"
#include "platform_testing/child.hpp"

namespace platform::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// One read of at most `size` bytes once `fd` is readable: the count (0 at the
// end of the stream or on failure), or nothing when the deadline passes first.
std::optional<std::size_t> read_once(int fd, std::uint8_t* into, std::size_t size, Clock::time_point deadline) {
  for (;;) {
    const auto left = left_until(deadline);
    if (left.count() <= 0) return std::nullopt;
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return 0;
    if (ready <= 0) continue;
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

}  // namespace

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
  // Our writes to a child that has gone must fail, not end the test.
  ignore_broken_pipe_signal();
  Pipe in = make_pipe();
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  const pid_t pid = spawn(program, arguments, in.read.get(), out.write.get(), err.write.get());
  return ChildProcess(pid, std::move(in.write), std::move(out.read), std::move(err.read));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(other.reaped_),
      status_(other.status_),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)),
      stderr_pending_(std::move(other.stderr_pending_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
}

bool ChildProcess::write_stdin(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(stdin_.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void ChildProcess::close_stdin() { stdin_.reset(); }

void ChildProcess::close_stdout() { stdout_.reset(); }

std::vector<std::uint8_t> ChildProcess::read_stdout(std::size_t count, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<std::uint8_t> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    const auto got = read_once(stdout_.get(), bytes.data() + filled, count - filled, deadline);
    if (!got || *got == 0) break;
    filled += *got;
  }
  bytes.resize(filled);
  return bytes;
}

std::vector<std::uint8_t> ChildProcess::read_stdout_to_end(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const auto got = read_once(stdout_.get(), chunk, sizeof chunk, deadline);
    if (!got || *got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + *got);
  }
}

std::optional<std::string> ChildProcess::read_stderr_line(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  for (;;) {
    if (const auto end = stderr_pending_.find('\n'); end != std::string::npos) {
      std::string line = stderr_pending_.substr(0, end);
      stderr_pending_.erase(0, end + 1);
      return line;
    }
    std::uint8_t chunk[4096];
    const auto got = read_once(stderr_.get(), chunk, sizeof chunk, deadline);
    if (!got) return std::nullopt;
    if (*got == 0) {
      if (stderr_pending_.empty()) return std::nullopt;
      return std::exchange(stderr_pending_, {});
    }
    stderr_pending_.append(reinterpret_cast<const char*>(chunk), *got);
  }
}

std::vector<std::string> ChildProcess::read_stderr_lines(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  std::vector<std::string> lines;
  while (auto line = read_stderr_line(left_until(deadline))) lines.push_back(std::move(*line));
  return lines;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (!reaped_) {
    const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      break;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  return 128 + WTERMSIG(status_);
}

}  // namespace platform::testing
