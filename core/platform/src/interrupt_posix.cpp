#include "platform/interrupt.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/dispatch.hpp>
#include <asio/execution/context.hpp>
#include <asio/post.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/query.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "interrupt_posix.hpp"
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
class InterruptWatch : public std::enable_shared_from_this<InterruptWatch> {
 public:
  [[nodiscard]] static std::expected<std::shared_ptr<InterruptWatch>, IoError> open(asio::any_io_executor executor);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // True once an interrupt has arrived since open(); false when cancelled.
  [[nodiscard]] asio::awaitable<bool> delivered();

  // Finishes the wait in the caller's stack when an interrupt has arrived
  // and the wait has not reported it yet.
  void complete_if_delivered();

  [[nodiscard]] const asio::any_io_executor& executor() const { return executor_; }

 private:
  InterruptWatch(asio::any_io_executor executor, asio::posix::stream_descriptor wake);
  void arm();

  asio::any_io_executor executor_;
  asio::posix::stream_descriptor wake_;
  std::uint64_t baseline_ = 0;
  std::move_only_function<void(bool)> waiter_;
};

// Touched only by the thread that runs the watch's io_context.
InterruptWatch* g_watch = nullptr;

InterruptWatch::InterruptWatch(asio::any_io_executor executor, asio::posix::stream_descriptor wake)
    : executor_(std::move(executor)), wake_(std::move(wake)) {}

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
  watch->baseline_ = g_delivered.load(std::memory_order_acquire);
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

asio::awaitable<bool> InterruptWatch::delivered() {
  auto initiate = [this](auto handler) {
    auto slot = asio::get_associated_cancellation_slot(handler);
    waiter_ = [handler = std::move(handler)](bool delivered) mutable { std::move(handler)(delivered); };
    if (slot.is_connected()) {
      // Emitted from inside someone else's code: finish later, not there.
      slot.assign([weak = weak_from_this()](asio::cancellation_type) {
        auto self = weak.lock();
        if (!self || !self->waiter_) return;
        asio::post(self->executor_, [waiter = std::exchange(self->waiter_, nullptr)]() mutable { waiter(false); });
      });
    }
    arm();
  };
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(initiate, asio::use_awaitable);
}

void InterruptWatch::arm() {
  wake_.async_wait(asio::posix::stream_descriptor::wait_read, [weak = weak_from_this()](const std::error_code& error) {
    auto self = weak.lock();
    if (!self || error) return;
    drain(self->wake_.native_handle());
    self->complete_if_delivered();
    if (self->waiter_) self->arm();
  });
}

void InterruptWatch::complete_if_delivered() {
  if (!waiter_ || g_delivered.load(std::memory_order_acquire) == baseline_) return;
  asio::dispatch(executor_, [waiter = std::exchange(waiter_, nullptr)]() mutable { waiter(true); });
}

}  // namespace

asio::awaitable<std::expected<void, IoError>> wait_for_interrupt() {
  auto watch = InterruptWatch::open(co_await asio::this_coro::executor);
  if (!watch) co_return std::unexpected(std::move(watch.error()));
  const bool delivered = co_await (*watch)->delivered();
  // The default action is back before anyone hears of the interrupt.
  watch->reset();
  if (!delivered) throw std::system_error(asio::error::operation_aborted);
  co_return std::expected<void, IoError>{};
}

namespace detail {

void complete_delivered_interrupt(const asio::any_io_executor& executor) {
  if (g_watch == nullptr) return;
  if (&asio::query(g_watch->executor(), asio::execution::context) != &asio::query(executor, asio::execution::context)) {
    return;
  }
  g_watch->complete_if_delivered();
}

}  // namespace detail
}  // namespace platform
