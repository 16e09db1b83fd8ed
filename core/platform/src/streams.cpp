/*
 * Gives PipeStream default move and destruction, and makes both flush methods finish at once with
 * success.
 */
#include "platform/streams.hpp"

namespace platform {

PipeStream::PipeStream(PipeStream&&) noexcept = default;
PipeStream& PipeStream::operator=(PipeStream&&) noexcept = default;
PipeStream::~PipeStream() = default;

asio::awaitable<std::expected<void, IoError>> PipeStream::flush() { co_return std::expected<void, IoError>{}; }

StdStream::StdStream(Runtime& runtime, detail::RawHandle handle) : runtime_(&runtime), handle_(handle) {}

// Keeps the held buffer unless it is missing or smaller than size. A request for 4096 and then one
// for 100 keeps the 4096-byte buffer, so its size may exceed the request.
std::shared_ptr<std::vector<std::uint8_t>> StdStream::transfer_buffer(std::size_t size) {
  if (!buffer_ || buffer_->size() < size) buffer_ = std::make_shared<std::vector<std::uint8_t>>(size);
  return buffer_;
}

asio::awaitable<std::expected<void, IoError>> StdStream::flush() { co_return std::expected<void, IoError>{}; }

}  // namespace platform
