#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

#include "platform/io_error.hpp"

namespace platform::detail {

// What the interrupt waits of every system share: the one waiting coroutine,
// finished once the count of interrupts delivered to the process has moved
// past where it stood when the waiter was made, or cancelled. Each system
// counts deliveries and wakes the waiter in its own way.
class InterruptWaiter : public std::enable_shared_from_this<InterruptWaiter> {
 public:
  InterruptWaiter(asio::any_io_executor executor, const std::atomic<std::uint64_t>& delivered);
  virtual ~InterruptWaiter() = default;
  InterruptWaiter(const InterruptWaiter&) = delete;
  InterruptWaiter& operator=(const InterruptWaiter&) = delete;

  // True once an interrupt has arrived since the waiter was made; false when
  // cancelled.
  [[nodiscard]] asio::awaitable<bool> delivered();

  // Finishes the wait in the caller's stack when an interrupt has arrived
  // and the wait has not reported it yet. On the io_context's thread.
  void complete_if_delivered();

  [[nodiscard]] const asio::any_io_executor& executor() const { return executor_; }
  // Whether the waiter runs on the io_context of `executor`.
  [[nodiscard]] bool runs_on(const asio::any_io_executor& executor) const;

 protected:
  // Starts watching for deliveries, once the waiting coroutine is in place.
  virtual void watch() = 0;
  [[nodiscard]] bool waiting() const { return static_cast<bool>(waiter_); }

 private:
  asio::any_io_executor executor_;
  const std::atomic<std::uint64_t>& delivered_;
  std::uint64_t baseline_;
  std::move_only_function<void(bool)> waiter_;
};

// One file per system: starts the one interrupt wait of the process on
// `executor` (an error when one is already under way, or when the system's
// handler cannot be installed); ending the waiter ends the wait and puts the
// system's own handling back.
[[nodiscard]] std::expected<std::shared_ptr<InterruptWaiter>, IoError> open_interrupt_waiter(
    asio::any_io_executor executor);
// The wait under way, or nullptr. On the thread of its io_context.
[[nodiscard]] InterruptWaiter* current_interrupt_waiter();

}  // namespace platform::detail
