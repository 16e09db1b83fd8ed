#include "platform/streams.hpp"

#include <algorithm>

#include "std_io_os.hpp"

namespace platform {

PipeStream::PipeStream(PipeStream&&) noexcept = default;
PipeStream& PipeStream::operator=(PipeStream&&) noexcept = default;
PipeStream::~PipeStream() = default;

asio::awaitable<std::expected<void, IoError>> PipeStream::flush() { co_return std::expected<void, IoError>{}; }

StdStream::StdStream(Runtime& runtime, detail::RawHandle handle) : runtime_(&runtime), handle_(handle) {}

std::shared_ptr<std::vector<std::uint8_t>> StdStream::transfer_buffer(std::size_t size) {
  if (!buffer_ || buffer_->size() < size) buffer_ = std::make_shared<std::vector<std::uint8_t>>(size);
  return buffer_;
}

asio::awaitable<std::expected<std::size_t, IoError>> StdStream::read_some(std::span<std::uint8_t> buffer) {
  const std::size_t size = std::min(buffer.size(), kMaxTransfer);
  auto chunk = transfer_buffer(size);
  auto job = [handle = handle_, chunk, size] { return detail::read_once(handle, chunk->data(), size); };
  auto count = co_await runtime_->run_blocking(std::move(job));
  if (count) std::copy_n(chunk->begin(), *count, buffer.begin());
  co_return count;
}

asio::awaitable<std::expected<std::size_t, IoError>> StdStream::write_some(std::span<const std::uint8_t> bytes) {
  const std::size_t size = std::min(bytes.size(), kMaxTransfer);
  auto chunk = transfer_buffer(size);
  std::copy_n(bytes.begin(), size, chunk->begin());
  auto job = [handle = handle_, chunk, size] { return detail::write_all(handle, chunk->data(), size); };
  co_return co_await runtime_->run_blocking(std::move(job));
}

asio::awaitable<std::expected<void, IoError>> StdStream::flush() { co_return std::expected<void, IoError>{}; }

}  // namespace platform
