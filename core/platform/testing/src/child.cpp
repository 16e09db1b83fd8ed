/*
 * Starts helper programs on POSIX with chosen pipes as their standard streams, and reads from
 * them. `spawn` builds the argument vector and the descriptor mapping for posix_spawn and returns
 * the pid. `SpawnedProgram::start` pairs it with two fresh pipes and keeps our ends of them. The
 * destructor ends a child that `wait_for` has not yet seen exit. A failure to start aborts the
 * test program through `die`.
 */
#include "platform_testing/child.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "die.hpp"
#include "retry_posix.hpp"

// The current process environment, passed unchanged to each spawned child.
extern char** environ;

namespace platform::testing {
namespace {

using detail::die;

using platform::detail::retry_on_interrupt;

}  // namespace

// Reads one byte per call so that nothing past the newline is taken from `fd`. The result keeps
// its '\n'; at end of input it is whatever came before, possibly empty. A read error aborts.
std::string read_line(int fd) {
  std::string line;
  char c;
  for (;;) {
    const ssize_t count = retry_on_interrupt([&] { return ::read(fd, &c, 1); });
    if (count < 0) die("read");
    if (count == 0) return line;
    line += c;
    if (c == '\n') return line;
  }
}

// A negative `error` leaves the child's standard error as ours. Ends made by `make_pipe` are
// close-on-exec, so those not mapped here do not reach the child; the dup2 copies lose that flag
// and survive exec.
pid_t spawn(const std::string& path, const std::vector<std::string>& arguments, int input, int output, int error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (error >= 0) posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
  // The test program may ignore SIGPIPE; the helper starts with the default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // `argv` points into `words`, which must outlive posix_spawn, and argv[0] is `path` itself: path
  // /bin/cat with argument -u gives {"/bin/cat", "-u", nullptr}.
  std::vector<std::string> words{path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int failure = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number instead of setting errno, so it is stored there for
  // perror inside `die`.
  if (failure != 0) {
    errno = failure;
    die(path.c_str());
  }
  return pid;
}

// The child reads `input` and writes `output`, and we keep the opposite ends. The child's ends go
// with this scope, so our reads see end of input once the child closes its output.
SpawnedProgram SpawnedProgram::start(const std::string& path) {
  Pipe input = make_pipe();
  Pipe output = make_pipe();
  SpawnedProgram program(spawn(path, {}, input.read.get(), output.write.get()));
  program.stdin_pipe = std::move(input.write);
  program.stdout_pipe = std::move(output.read);
  return program;
}

// Leaves `other` with pid -1 so that only the new object ends the process.
SpawnedProgram::SpawnedProgram(SpawnedProgram&& other) noexcept
    : stdin_pipe(std::move(other.stdin_pipe)),
      stdout_pipe(std::move(other.stdout_pipe)),
      pid_(std::exchange(other.pid_, -1)) {}

// A pid of -1 means moved from or already reaped; otherwise end_process stops a child still
// running.
SpawnedProgram::~SpawnedProgram() {
  if (pid_ > 0) end_process(pid_);
}

// Once a code comes back the child has been reaped, so the pid is dropped and the destructor
// leaves it alone. A timeout keeps the pid for a later wait or for the destructor.
std::optional<int> SpawnedProgram::wait_for(std::chrono::milliseconds limit) {
  const auto code = wait_process(pid_, limit);
  if (code) pid_ = -1;
  return code;
}

}  // namespace platform::testing
