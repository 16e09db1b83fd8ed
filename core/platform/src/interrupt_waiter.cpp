/*
 * Carries the system-independent part of an interrupt wait. delivered() stores the coroutine's
 * completion in waiter_, hooks cancellation to finish it with false, then calls the subclass's
 * watch() so the system can start waking it. complete_if_delivered finishes the wait with true
 * once the shared delivery count differs from the baseline taken at construction. Every completion
 * first empties waiter_, so a wait reports at most once.
 */
#include "interrupt_waiter.hpp"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/dispatch.hpp>
#include <asio/execution/context.hpp>
#include <asio/post.hpp>
#include <asio/query.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace platform::detail {

// Interrupts counted before construction are left out; those arriving after it but before
// delivered() still count.
InterruptWaiter::InterruptWaiter(asio::any_io_executor executor, const std::atomic<std::uint64_t>& delivered)
    : executor_(std::move(executor)), delivered_(delivered), baseline_(delivered.load(std::memory_order_acquire)) {}

asio::awaitable<bool> InterruptWaiter::delivered() {
  auto initiate = [this](auto handler) {
    auto slot = asio::get_associated_cancellation_slot(handler);
    waiter_ = [handler = std::move(handler)](bool delivered) mutable { std::move(handler)(delivered); };
    if (slot.is_connected()) {
      // Emitted from inside someone else's code: finish later, not there.
      slot.assign([weak = weak_from_this()](asio::cancellation_type) {
        auto self = weak.lock();
        if (!self || !self->waiter_) return;
        // Emptying waiter_ before posting keeps a later complete_if_delivered from finishing the
        // same wait again.
        asio::post(self->executor_, [waiter = std::exchange(self->waiter_, nullptr)]() mutable { waiter(false); });
      });
    }
    watch();
  };
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(initiate, asio::use_awaitable);
}

void InterruptWaiter::complete_if_delivered() {
  if (!waiter_ || delivered_.load(std::memory_order_acquire) == baseline_) return;
  // dispatch runs the completion inline when called on the executor's thread, which is how the
  // wait finishes in the caller's stack.
  asio::dispatch(executor_, [waiter = std::exchange(waiter_, nullptr)]() mutable { waiter(true); });
}

bool InterruptWaiter::runs_on(const asio::any_io_executor& executor) const {
  // Compares the io_context objects themselves, so two different executors of one context still
  // match.
  return &asio::query(executor_, asio::execution::context) == &asio::query(executor, asio::execution::context);
}

}  // namespace platform::detail
