#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {
namespace detail {

template <typename T>
asio::awaitable<void> store_result(asio::awaitable<T> body, std::optional<T>& result) {
  result.emplace(co_await std::move(body));
}

}  // namespace detail

// Runs `body` on `io`, driven by the calling thread, until it completes, then
// stops `io`: whatever else is still queued or waiting stays unrun. Returns
// the body's value; an exception that ends the body is rethrown here.
template <typename T>
T block_on(asio::io_context& io, asio::awaitable<T> body) {
  std::exception_ptr failure;
  auto finish = [&](std::exception_ptr error) {
    failure = error;
    io.stop();
  };
  io.restart();
  if constexpr (std::is_void_v<T>) {
    asio::co_spawn(io, std::move(body), finish);
    io.run();
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    asio::co_spawn(io, detail::store_result(std::move(body), result), finish);
    io.run();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }
}

}  // namespace platform
