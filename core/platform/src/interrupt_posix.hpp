#pragma once

#include <asio/any_io_executor.hpp>

namespace platform::detail {

// When an interrupt wait on the io_context of `executor` has an interrupt to
// report, finishes it before returning: its coroutine, and whatever runs on
// from it without waiting, has run by then. To be called on the thread that
// runs that io_context.
void complete_delivered_interrupt(const asio::any_io_executor& executor);

}  // namespace platform::detail
