#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <optional>

namespace platform::testing {

// Starts `operation` on `io` and drives `io` until it completes (other
// coroutines on `io` progress meanwhile) or `limit` has passed; its result,
// or nothing when it did not complete.
template <typename T>
[[nodiscard]] std::optional<T> run_to_end(asio::io_context& io, asio::awaitable<T> operation,
                                          std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::optional<T> result;
  std::exception_ptr failure;
  asio::co_spawn(io, std::move(operation), [&](std::exception_ptr error, T value) {
    failure = error;
    if (!error) result.emplace(std::move(value));
  });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  io.restart();
  while (!result && !failure && io.run_one_until(deadline) > 0) {
  }
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace platform::testing
