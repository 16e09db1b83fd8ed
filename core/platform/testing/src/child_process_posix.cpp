#include "platform_testing/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/broken_pipe.hpp"

extern char** environ;

namespace platform_testing {
namespace {

using Clock = std::chrono::steady_clock;
using platform::IoError;
using platform::UniqueFd;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

std::expected<Pipe, IoError> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(IoError::last_os_error());
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Waits until `fd` is readable (or at its end); false when the deadline passes.
bool wait_readable(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// One read of at most `size` bytes once `fd` is readable: the count, 0 at the
// end of the stream or on failure, nothing on time-out.
std::optional<std::size_t> read_once(int fd, std::uint8_t* into, std::size_t size, Clock::time_point deadline) {
  for (;;) {
    if (!wait_readable(fd, deadline)) return std::nullopt;
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

}  // namespace

std::expected<ChildProcess, IoError> ChildProcess::start(const std::filesystem::path& program,
                                                         const std::vector<std::string>& arguments) {
  // Our own writes to a child that has gone must fail, not end the test.
  platform::ignore_broken_pipe();
  auto in = make_pipe();
  if (!in) return std::unexpected(in.error());
  auto out = make_pipe();
  if (!out) return std::unexpected(out.error());
  auto err = make_pipe();
  if (!err) return std::unexpected(err.error());

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in->read.get(), 0);
  ::posix_spawn_file_actions_adddup2(&actions, out->write.get(), 1);
  ::posix_spawn_file_actions_adddup2(&actions, err->write.get(), 2);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::unexpected(IoError::from_os(failed));
  return ChildProcess(pid, std::move(in->write), std::move(out->read), std::move(err->read));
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

std::expected<void, IoError> ChildProcess::write_stdin(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(stdin_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::last_os_error());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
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
  while (auto line = read_stderr_line(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
    lines.push_back(std::move(*line));
  }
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
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  return 128 + WTERMSIG(status_);
}

}  // namespace platform_testing
