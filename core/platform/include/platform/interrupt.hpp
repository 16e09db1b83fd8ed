#pragma once

#include <asio/awaitable.hpp>

#include <expected>

#include "platform/io_error.hpp"

namespace platform {

// Waits for the first interrupt (SIGINT, a terminal's Ctrl-C) that arrives
// after the call; the interrupt then counts as handled. Once the wait has
// ended or been dropped, SIGINT is back to its default action, so a further
// interrupt ends the process. Fails when the handler cannot be installed.
// Cancelling the wait throws asio's operation_aborted.
[[nodiscard]] asio::awaitable<std::expected<void, IoError>> wait_for_interrupt();

}  // namespace platform
