#include "platform/interrupt.hpp"

#include <windows.h>

#include <asio/post.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "interrupt_waiter.hpp"

namespace platform {
namespace {

class InterruptWatch;

// The console control handler runs on a thread that the system starts for
// each event; the watch it may touch is guarded by this lock.
std::mutex g_mutex;
InterruptWatch* g_watch = nullptr;
std::atomic<std::uint64_t> g_delivered{0};

BOOL WINAPI on_console_event(DWORD event);

// The one interrupt wait under way: our console control handler, installed
// while the object lives, and the waiting coroutine's completion.
class InterruptWatch : public detail::InterruptWaiter {
 public:
  [[nodiscard]] static std::expected<std::shared_ptr<InterruptWatch>, IoError> open(asio::any_io_executor executor) {
    std::shared_ptr<InterruptWatch> watch(new InterruptWatch(std::move(executor)));
    {
      std::lock_guard lock(g_mutex);
      if (g_watch != nullptr) {
        return std::unexpected(IoError::from_kind(IoErrorKind::Other, "an interrupt wait is already under way"));
      }
      g_watch = watch.get();
    }
    if (!::SetConsoleCtrlHandler(&on_console_event, TRUE)) {
      const IoError error = IoError::last_os_error();
      watch->forget();
      return std::unexpected(error);
    }
    watch->installed_ = true;
    return watch;
  }

  ~InterruptWatch() override {
    forget();
    // Outside the lock: the system may hold its own while it runs handlers.
    if (installed_) ::SetConsoleCtrlHandler(&on_console_event, FALSE);
  }

  // On the handler's thread, under the lock: the io_context's thread looks.
  void wake() {
    asio::post(executor(), [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->complete_if_delivered();
    });
  }

 private:
  explicit InterruptWatch(asio::any_io_executor executor) : InterruptWaiter(std::move(executor), g_delivered) {}

  // A Ctrl-C that came before the wait was in place is reported at once.
  void watch() override { complete_if_delivered(); }

  void forget() {
    std::lock_guard lock(g_mutex);
    if (g_watch == this) g_watch = nullptr;
  }

  bool installed_ = false;
};

// Ctrl-C counts as handled while a watch exists; otherwise, and for every
// other event, the system's next handler (by default, the end of the
// process) runs.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  std::lock_guard lock(g_mutex);
  if (g_watch == nullptr) return FALSE;
  g_delivered.fetch_add(1, std::memory_order_acq_rel);
  g_watch->wake();
  return TRUE;
}

}  // namespace

namespace detail {

std::expected<std::shared_ptr<InterruptWaiter>, IoError> open_interrupt_waiter(asio::any_io_executor executor) {
  return InterruptWatch::open(std::move(executor));
}

InterruptWaiter* current_interrupt_waiter() { return g_watch; }

}  // namespace detail
}  // namespace platform
