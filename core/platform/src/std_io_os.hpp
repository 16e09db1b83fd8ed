#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>

#include "platform/io_error.hpp"
#include "platform/native_handle.hpp"

// The blocking transfers of StdStream, one file per OS; they run on the
// blocking pool.
namespace platform::detail {

// One read of at most `size` bytes; 0 at the end of the stream.
[[nodiscard]] std::expected<std::size_t, IoError> read_once(RawHandle handle, std::uint8_t* data, std::size_t size);
// Writes all `size` bytes; `size` once they are written.
[[nodiscard]] std::expected<std::size_t, IoError> write_all(RawHandle handle, const std::uint8_t* data,
                                                            std::size_t size);

}  // namespace platform::detail
