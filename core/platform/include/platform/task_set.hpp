#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <cstdint>
#include <deque>
#include <exception>
#include <expected>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace platform {

// Why a task of a TaskSet gave no result: it was cancelled (an operation it
// waited on was aborted) or it ended by an exception.
class JoinError {
 public:
  enum class Reason { Cancelled, Panic };

  [[nodiscard]] static JoinError cancelled(std::uint64_t id) { return JoinError(Reason::Cancelled, id, {}); }
  [[nodiscard]] static JoinError panic(std::uint64_t id, std::string what) {
    return JoinError(Reason::Panic, id, std::move(what));
  }

  [[nodiscard]] Reason reason() const { return reason_; }
  // The task's number in its set, counting from 1 in the order of adding.
  [[nodiscard]] std::uint64_t id() const { return id_; }
  [[nodiscard]] const std::string& what() const { return what_; }

 private:
  JoinError(Reason reason, std::uint64_t id, std::string what) : reason_(reason), id_(id), what_(std::move(what)) {}
  Reason reason_;
  std::uint64_t id_;
  std::string what_;
};

// Debug forms: `JoinError::Cancelled(Id(3))`, `JoinError::Panic(Id(3), "what")`.
std::ostream& operator<<(std::ostream& out, const JoinError& error);

namespace detail {

template <typename T>
struct TaskSetState {
  explicit TaskSetState(asio::any_io_executor executor) : executor(std::move(executor)) {}

  void finish(std::uint64_t id, std::expected<T, JoinError> result) {
    running.erase(id);
    if (released) return;
    finished.push_back(std::move(result));
    if (waiter) asio::post(executor, std::exchange(waiter, nullptr));
  }

  asio::any_io_executor executor;
  std::uint64_t next_id = 1;
  std::map<std::uint64_t, std::shared_ptr<asio::cancellation_signal>> running;
  std::deque<std::expected<T, JoinError>> finished;
  std::move_only_function<void()> waiter;
  bool released = false;
};

template <typename T>
asio::awaitable<void> run_task(std::shared_ptr<TaskSetState<T>> state, std::uint64_t id, asio::awaitable<T> task) {
  // Never start inside the caller of spawn: the task runs once its owner waits.
  co_await asio::post(state->executor, asio::use_awaitable);
  if (state->released) co_return;
  std::optional<std::expected<T, JoinError>> result;
  try {
    result.emplace(co_await std::move(task));
  } catch (const std::system_error& error) {
    result.emplace(std::unexpected(error.code() == asio::error::operation_aborted
                                       ? JoinError::cancelled(id)
                                       : JoinError::panic(id, error.what())));
  } catch (const std::exception& error) {
    result.emplace(std::unexpected(JoinError::panic(id, error.what())));
  } catch (...) {
    result.emplace(std::unexpected(JoinError::panic(id, "unknown exception")));
  }
  state->finish(id, std::move(*result));
}

}  // namespace detail

// Tasks of one result type on one executor, whose results are taken one at a
// time in the order in which the tasks finish. Releasing the set cancels the
// tasks it still holds, drops the ones that have not started and the results
// not yet taken.
template <typename T>
class TaskSet {
 public:
  explicit TaskSet(asio::any_io_executor executor)
      : state_(std::make_shared<detail::TaskSetState<T>>(std::move(executor))) {}
  TaskSet(TaskSet&&) noexcept = default;
  TaskSet& operator=(TaskSet&&) = delete;
  ~TaskSet() { release(); }

  // Adds a task. It first runs once the calling code next waits, so results
  // that have already finished are taken before it has run.
  void spawn(asio::awaitable<T> task) {
    const std::uint64_t id = state_->next_id++;
    auto signal = std::make_shared<asio::cancellation_signal>();
    state_->running.emplace(id, signal);
    // The completion handler owns the signal, so it outlives the task's
    // cancellation slot.
    asio::co_spawn(state_->executor, detail::run_task(state_, id, std::move(task)),
                   asio::bind_cancellation_slot(signal->slot(), [signal](std::exception_ptr) {}));
  }

  // The next result in finish order: the task's value, or a JoinError when it
  // was cancelled or threw; nullopt at once when the set holds no task. One
  // waiter at a time; the set must outlive the wait.
  [[nodiscard]] asio::awaitable<std::optional<std::expected<T, JoinError>>> join_next() {
    detail::TaskSetState<T>* state = state_.get();
    if (state->finished.empty()) {
      if (state->running.empty()) co_return std::nullopt;
      co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
          [state](auto handler) { state->waiter = [handler = std::move(handler)]() mutable { std::move(handler)(); }; },
          asio::use_awaitable);
    }
    std::expected<T, JoinError> result = std::move(state->finished.front());
    state->finished.pop_front();
    co_return result;
  }

 private:
  void release() {
    if (!state_) return;
    state_->released = true;
    auto running = std::exchange(state_->running, {});
    for (auto& entry : running) entry.second->emit(asio::cancellation_type::terminal);
    state_->finished.clear();
    state_->waiter = nullptr;
  }

  std::shared_ptr<detail::TaskSetState<T>> state_;
};

}  // namespace platform
