#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <string>
#include <system_error>

#include "interrupt_delivery.hpp"
#include "retry_posix.hpp"

extern char** environ;

namespace platform {
namespace {

constexpr std::uint32_t kSignalStatusBase = 128;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

std::expected<Pipe, IoError> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(IoError::last_os_error());
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// The spawn attributes and file actions, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawnattr_init(&attributes_);
    ::posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child reads `input` as fd 0 and writes `output` as fd 1; dup2 drops
  // close-on-exec on the copies only. Our ignored SIGPIPE, what a launcher
  // left ignored (SIGINT for a background job, SIGHUP under nohup...) and the
  // thread's signal mask are not the child's business: exec would keep them
  // all, so every signal is put back to its default.
  int prepare(int input, int output) {
    sigset_t defaults;
    sigset_t empty;
    ::sigfillset(&defaults);
    ::sigemptyset(&empty);
    if (int error = ::posix_spawnattr_setsigdefault(&attributes_, &defaults)) return error;
    if (int error = ::posix_spawnattr_setsigmask(&attributes_, &empty)) return error;
    if (int error = ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)) {
      return error;
    }
    if (int error = ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO)) return error;
    return ::posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
  }

  // glibc reports a failed exec (ENOENT, EACCES, ENOEXEC...) as the result.
  int spawn(pid_t& pid, const std::filesystem::path& program) {
    std::string path = program.string();
    char* arguments[] = {path.data(), nullptr};
    return ::posix_spawn(&pid, path.c_str(), &actions_, &attributes_, arguments, environ);
  }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

void keep_ended_children() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  ::sigemptyset(&defaults.sa_mask);
  // Flags 0 also drops an inherited SA_NOCLDWAIT.
  (void)::sigaction(SIGCHLD, &defaults, nullptr);
}

std::expected<Child, IoError> Child::spawn(Runtime& runtime, const std::filesystem::path& program) {
  auto input = make_pipe();
  if (!input) return std::unexpected(input.error());
  auto output = make_pipe();
  if (!output) return std::unexpected(output.error());

  SpawnSetup setup;
  if (int error = setup.prepare(input->read.get(), output->write.get())) {
    return std::unexpected(IoError::from_os(error));
  }
  pid_t pid = -1;
  if (int error = setup.spawn(pid, program)) return std::unexpected(IoError::from_os(error));
  input->read.reset();
  output->write.reset();

  // A child that has already ended stays a zombie until we reap it, so the
  // pidfd can always be opened.
  UniqueFd pidfd(pidfd_open(pid));
  if (!pidfd) return std::unexpected(IoError::last_os_error());
  asio::posix::stream_descriptor watched(runtime.io());
  std::error_code error;
  watched.assign(pidfd.get(), error);
  if (error) return std::unexpected(IoError::from_os(error.value()));
  (void)pidfd.release();

  return Child(pid, std::move(watched), PipeStream(runtime, std::move(input->write)),
               PipeStream(runtime, std::move(output->read)));
}

asio::awaitable<std::expected<std::uint32_t, IoError>> Child::wait() {
  stdin_.reset();
  while (!status_) {
    siginfo_t info{};
    const int reaped = detail::retry_on_interrupt(
        [&] { return ::waitid(P_PIDFD, static_cast<id_t>(pidfd_.native_handle()), &info, WEXITED | WNOHANG); });
    if (reaped != 0) co_return std::unexpected(IoError::last_os_error());
    if (info.si_pid != 0) {
      const auto code = static_cast<std::uint32_t>(info.si_status);
      status_ = info.si_code == CLD_EXITED ? code : kSignalStatusBase + code;
      // An interrupt to our whole process group is ours before it can end
      // the child, so a wait for it that has not yet reported it finishes
      // first: whoever sees the exit also sees that the interrupt is in.
      detail::complete_delivered_interrupt(co_await asio::this_coro::executor);
      break;
    }
    // Readable means ended; a wake-up without an ended child just waits again.
    std::error_code wait_error;
    co_await pidfd_.async_wait(asio::posix::stream_descriptor::wait_read,
                               asio::redirect_error(asio::use_awaitable, wait_error));
    if (wait_error == asio::error::operation_aborted) throw std::system_error(wait_error);
    if (wait_error) co_return std::unexpected(IoError::from_os(wait_error.value()));
  }
  co_return *status_;
}

}  // namespace platform
