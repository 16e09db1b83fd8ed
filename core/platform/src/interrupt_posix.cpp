#include "platform/interrupt.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <asio/posix/stream_descriptor.hpp>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

#include "interrupt_waiter.hpp"
#include "platform/unique_fd.hpp"
#include "retry_posix.hpp"

namespace platform {
namespace {

// All the signal handler touches: lock-free atomics and a pipe that lives as
// long as the process, so that a late handler never writes to a reused
// descriptor.
std::atomic<std::uint64_t> g_delivered{0};
std::atomic<int> g_wake_write{-1};

void on_interrupt(int) {
  const int saved = errno;
  g_delivered.fetch_add(1, std::memory_order_acq_rel);
  // Non-blocking: a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t ignored = ::write(g_wake_write.load(std::memory_order_acquire), "i", 1);
  errno = saved;
}

// The read end of the wake pipe, made on first use.
std::expected<int, IoError> wake_pipe() {
  static const std::expected<int, IoError> read_end = []() -> std::expected<int, IoError> {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(IoError::last_os_error());
    g_wake_write.store(ends[1], std::memory_order_release);
    return ends[0];
  }();
  return read_end;
}

void drain(int fd) {
  char bytes[64];
  while (detail::retry_on_interrupt([&] { return ::read(fd, bytes, sizeof bytes); }) > 0) {
  }
}

// The one interrupt wait under way: our SIGINT handler, installed while the
// object lives, and the waiting coroutine's completion.
class InterruptWatch : public detail::InterruptWaiter {
 public:
  [[nodiscard]] static std::expected<std::shared_ptr<InterruptWatch>, IoError> open(asio::any_io_executor executor);
  ~InterruptWatch() override;

 private:
  InterruptWatch(asio::any_io_executor executor, asio::posix::stream_descriptor wake);
  void watch() override;

  asio::posix::stream_descriptor wake_;
};

// Touched only by the thread that runs the watch's io_context.
InterruptWatch* g_watch = nullptr;

InterruptWatch::InterruptWatch(asio::any_io_executor executor, asio::posix::stream_descriptor wake)
    : InterruptWaiter(std::move(executor), g_delivered), wake_(std::move(wake)) {}

std::expected<std::shared_ptr<InterruptWatch>, IoError> InterruptWatch::open(asio::any_io_executor executor) {
  if (g_watch != nullptr) {
    return std::unexpected(IoError::from_kind(IoErrorKind::Other, "an interrupt wait is already under way"));
  }
  const auto read_end = wake_pipe();
  if (!read_end) return std::unexpected(read_end.error());
  // Our own descriptor of the pipe, so that ending the watch leaves the pipe.
  UniqueFd own(::fcntl(*read_end, F_DUPFD_CLOEXEC, 0));
  if (!own) return std::unexpected(IoError::last_os_error());
  drain(own.get());
  asio::posix::stream_descriptor wake(executor);
  std::error_code error;
  wake.assign(own.get(), error);
  if (error) return std::unexpected(IoError::from_os(error.value()));
  (void)own.release();

  std::shared_ptr<InterruptWatch> watch(new InterruptWatch(executor, std::move(wake)));
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESTART;
  ::sigemptyset(&action.sa_mask);
  if (::sigaction(SIGINT, &action, nullptr) != 0) return std::unexpected(IoError::last_os_error());
  g_watch = watch.get();
  return watch;
}

InterruptWatch::~InterruptWatch() {
  if (g_watch != this) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  g_watch = nullptr;
}

void InterruptWatch::watch() {
  auto self = std::static_pointer_cast<InterruptWatch>(shared_from_this());
  wake_.async_wait(asio::posix::stream_descriptor::wait_read,
                   [weak = std::weak_ptr<InterruptWatch>(self)](const std::error_code& error) {
                     auto self = weak.lock();
                     if (!self || error) return;
                     drain(self->wake_.native_handle());
                     self->complete_if_delivered();
                     if (self->waiting()) self->watch();
                   });
}

}  // namespace

namespace detail {

std::expected<std::shared_ptr<InterruptWaiter>, IoError> open_interrupt_waiter(asio::any_io_executor executor) {
  return InterruptWatch::open(std::move(executor));
}

InterruptWaiter* current_interrupt_waiter() { return g_watch; }

}  // namespace detail
}  // namespace platform
