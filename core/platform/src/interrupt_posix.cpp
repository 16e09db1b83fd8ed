#include "platform/interrupt.hpp"

#include <asio/redirect_error.hpp>
#include <asio/signal_set.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <csignal>
#include <system_error>

namespace platform {

asio::awaitable<std::expected<void, IoError>> wait_for_interrupt() {
  // asio puts a signal back to SIG_DFL when its last registration goes, which
  // is what ends this set: no handler outlives the wait.
  asio::signal_set signals(co_await asio::this_coro::executor);
  std::error_code error;
  signals.add(SIGINT, error);
  if (error) co_return std::unexpected(IoError::from_os(error.value()));

  std::error_code wait_error;
  co_await signals.async_wait(asio::redirect_error(asio::use_awaitable, wait_error));
  if (wait_error == asio::error::operation_aborted) throw std::system_error(wait_error);
  if (wait_error) co_return std::unexpected(IoError::from_os(wait_error.value()));
  co_return std::expected<void, IoError>{};
}

}  // namespace platform
