#pragma once

#include <asio/awaitable.hpp>

#include <expected>

#include "platform/io_error.hpp"

namespace platform {

// Waits for the first interrupt (SIGINT, a terminal's Ctrl-C) that arrives
// after the call; the interrupt then counts as handled. Once the wait has
// ended or been dropped, SIGINT is back to its default action, so a further
// interrupt ends the process. Fails when the handler cannot be installed, or
// when another wait is under way in the process. Cancelling the wait throws
// asio's operation_aborted.
//
// An interrupt that has arrived is reported before a child's exit that
// Child::wait sees on the same io_context afterwards: a terminal's Ctrl-C
// reaches the whole group, so a child it ended is never seen to end before
// the interrupt's wait has finished.
[[nodiscard]] asio::awaitable<std::expected<void, IoError>> wait_for_interrupt();

}  // namespace platform
