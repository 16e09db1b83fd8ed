#pragma once

#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "platform/io_error.hpp"
#include "platform/runtime.hpp"
#include "platform/unique_fd.hpp"

namespace platform {

// The byte streams that the packet framing runs on. Each offers one transfer at
// a time:
//   read_some:  at most buffer.size() bytes, 0 meaning the end of the stream;
//   write_some: accepts some of the bytes (possibly before the system write has
//               finished; a failure then surfaces from the next step);
//   flush:      completes once every accepted byte has reached the stream.

// Our own end of a pipe to a child process (owned, closed when the stream ends).
class PipeStream {
 public:
  PipeStream(Runtime& runtime, UniqueFd fd);
  // ...
  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> read_some(std::span<std::uint8_t> buffer);
  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> write_some(std::span<const std::uint8_t> bytes);
  [[nodiscard]] asio::awaitable<std::expected<void, IoError>> flush();
};

// The process's inherited standard input or output (borrowed, never closed,
// never switched to non-blocking mode: its file description may be shared).
class StdStream {
 public:
  [[nodiscard]] static StdStream input(Runtime& runtime);
  [[nodiscard]] static StdStream output(Runtime& runtime);
  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> read_some(std::span<std::uint8_t> buffer);
  [[nodiscard]] asio::awaitable<std::expected<std::size_t, IoError>> write_some(std::span<const std::uint8_t> bytes);
  [[nodiscard]] asio::awaitable<std::expected<void, IoError>> flush();
};

}  // namespace platform
