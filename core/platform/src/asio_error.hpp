#pragma once

#include <asio/error.hpp>

#include "platform/io_error.hpp"

namespace platform::detail {

// An error that Asio reports: the OS error code when it carries one.
[[nodiscard]] inline IoError from_asio(const asio::error_code& error) {
  if (error.category() == asio::error::get_system_category()) return IoError::from_os(error.value());
  return IoError::from_kind(IoErrorKind::Other, error.message());
}

}  // namespace platform::detail
