/*
 * Runs the one interrupt wait of the process on the caller's executor, using the shared waiter
 * that each system's open_interrupt_waiter builds. The coroutine opens the waiter, awaits its
 * delivered() result, then drops the waiter, so the system's own handling is back before the
 * caller resumes. A cancelled wait ends in a thrown operation_aborted, not in an error value.
 * complete_delivered_interrupt lets other code on the same io_context finish a wait whose
 * interrupt has already arrived.
 */
#include "platform/interrupt.hpp"

#include <asio/this_coro.hpp>

#include <system_error>

#include "interrupt_delivery.hpp"
#include "interrupt_waiter.hpp"

namespace platform {

// Fails with the open's error when a wait is already under way or the handler cannot be installed.
asio::awaitable<std::expected<void, IoError>> wait_for_interrupt() {
  auto waiter = detail::open_interrupt_waiter(co_await asio::this_coro::executor);
  if (!waiter) co_return std::unexpected(std::move(waiter.error()));
  const bool delivered = co_await (*waiter)->delivered();
  // The system's own handling is back before anyone hears of the interrupt.
  waiter->reset();
  if (!delivered) throw std::system_error(asio::error::operation_aborted);
  co_return std::expected<void, IoError>{};
}

namespace detail {

void complete_delivered_interrupt(const asio::any_io_executor& executor) {
  InterruptWaiter* waiter = current_interrupt_waiter();
  // Only a waiter on the caller's io_context is finished, since complete_if_delivered completes
  // inline on that context's thread.
  if (waiter != nullptr && waiter->runs_on(executor)) waiter->complete_if_delivered();
}

}  // namespace detail
}  // namespace platform
