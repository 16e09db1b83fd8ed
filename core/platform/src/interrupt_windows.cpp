#include "platform/interrupt.hpp"

#include <windows.h>

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

// The waiters for Ctrl-C, shared with the console control handler, which the
// system runs on a thread of its own. The handler is installed while there is
// a waiter and counts a Ctrl-C as handled only when it woke one; without a
// waiter the system's own handling (the end of the process) applies.
class CtrlCWaiters {
 public:
  using Wake = std::move_only_function<void(asio::error_code)>;

  // Registers `wake`, installing the handler for the first waiter; leaves
  // `wake` as it is when the handler cannot be installed.
  std::expected<std::uint64_t, IoError> add(Wake& wake) {
    std::lock_guard lock(mutex_);
    if (waiters_.empty() && !installed_) {
      if (!::SetConsoleCtrlHandler(&on_console_event, TRUE)) return std::unexpected(IoError::last_os_error());
      installed_ = true;
    }
    const std::uint64_t id = next_id_++;
    waiters_.emplace(id, std::move(wake));
    return id;
  }

  // Takes `id` out, if a Ctrl-C has not done so already, and the handler
  // with the last waiter. Never called on the handler's thread.
  std::optional<Wake> remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::optional<Wake> wake;
    if (auto found = waiters_.find(id); found != waiters_.end()) {
      wake = std::move(found->second);
      waiters_.erase(found);
    }
    if (waiters_.empty() && installed_) {
      ::SetConsoleCtrlHandler(&on_console_event, FALSE);
      installed_ = false;
    }
    return wake;
  }

  static CtrlCWaiters& instance() {
    static auto* const waiters = new CtrlCWaiters;
    return *waiters;
  }

 private:
  static BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    return instance().wake_all() ? TRUE : FALSE;
  }

  // On the handler's thread: wakes every waiter; whether there was one.
  bool wake_all() {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) return false;
    for (auto& entry : waiters_) entry.second(asio::error_code());
    waiters_.clear();
    return true;
  }

  std::mutex mutex_;
  bool installed_ = false;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Wake> waiters_;
};

}  // namespace

asio::awaitable<std::expected<void, IoError>> wait_for_interrupt() {
  const auto executor = co_await asio::this_coro::executor;
  std::optional<IoError> failed;
  std::uint64_t id = 0;
  asio::error_code error;
  auto token = asio::redirect_error(asio::use_awaitable, error);
  co_await asio::async_initiate<decltype(token), void(asio::error_code)>(
      [&](auto handler) {
        auto slot = asio::get_associated_cancellation_slot(handler);
        // Whoever takes the waiter out of the registry, a Ctrl-C or a
        // cancellation, completes the wait, on the waiter's own executor.
        auto wake = [executor, handler = std::move(handler)](asio::error_code result) mutable {
          asio::post(executor, [handler = std::move(handler), result]() mutable { std::move(handler)(result); });
        };
        CtrlCWaiters::Wake waiter = std::move(wake);
        auto added = CtrlCWaiters::instance().add(waiter);
        if (!added) {
          failed = added.error();
          waiter(asio::error_code());
          return;
        }
        id = *added;
        if (slot.is_connected()) {
          slot.assign([id = *added](asio::cancellation_type) {
            if (auto wake = CtrlCWaiters::instance().remove(id)) (*wake)(asio::error::operation_aborted);
          });
        }
      },
      token);
  if (failed) co_return std::unexpected(*failed);
  // Woken by Ctrl-C: the handler goes with the last waiter.
  (void)CtrlCWaiters::instance().remove(id);
  if (error == asio::error::operation_aborted) throw std::system_error(error);
  co_return std::expected<void, IoError>{};
}

}  // namespace platform
