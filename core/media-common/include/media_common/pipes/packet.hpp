#pragma once

#include <asio/awaitable.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <ranges>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/io_error.hpp"

namespace media::common {

// A packet on a byte stream: the body's length as 8 bytes little-endian, then
// the body.

// The longest body that read_packet accepts: a larger length is refused before
// anything is allocated for it.
inline constexpr std::uint64_t kMaxPacketLength = std::uint64_t{256} * 1024 * 1024;

// A stream that read_packet can read: read_some delivers at most the bytes
// asked for, 0 meaning the end of the stream.
template <typename Stream>
concept ByteReader = requires(Stream& stream, std::span<std::uint8_t> buffer) {
  { stream.read_some(buffer) } -> std::same_as<asio::awaitable<std::expected<std::size_t, platform::IoError>>>;
};

// A stream that write_packet can write: write_some accepts some of the bytes;
// flush completes once every accepted byte has reached the stream.
template <typename Stream>
concept ByteWriter = requires(Stream& stream, std::span<const std::uint8_t> bytes) {
  { stream.write_some(bytes) } -> std::same_as<asio::awaitable<std::expected<std::size_t, platform::IoError>>>;
  { stream.flush() } -> std::same_as<asio::awaitable<std::expected<void, platform::IoError>>>;
};

// Anything that can be viewed as one contiguous run of bytes.
template <typename Body>
concept PacketBody = std::ranges::contiguous_range<Body> && std::ranges::sized_range<Body> &&
                     sizeof(std::ranges::range_value_t<Body>) == 1 &&
                     std::is_trivially_copyable_v<std::ranges::range_value_t<Body>>;

// Writes `body` as one packet and flushes the writer (borrowed for the call).
// The body is owned by the call, which ends it on success and failure alike.
// The number of body bytes written, or the writer's error unchanged, or
// WriteZero when a write accepts nothing.
template <ByteWriter Writer, PacketBody Body>
[[nodiscard]] asio::awaitable<std::expected<std::uint64_t, platform::IoError>> write_packet(Writer& writer, Body body);

// Reads exactly one packet from the reader (borrowed for the call), never a
// byte of the next one, and returns its body: exactly `length` bytes, an
// empty body without storage. Errors: UnexpectedEof without a message when
// the stream ends inside the length, with "early eof" inside the body;
// InvalidData when the length exceeds kMaxPacketLength; the reader's error
// unchanged.
template <ByteReader Reader>
[[nodiscard]] asio::awaitable<std::expected<std::vector<std::uint8_t>, platform::IoError>> read_packet(Reader& reader);

namespace detail {

using Length = std::array<std::uint8_t, 8>;

// The largest body sent together with its length: with it the packet still
// fits the 4096 bytes that a pipe writes whole.
inline constexpr std::size_t kJoinedBody = 4096 - sizeof(Length);

// How much of a body read_packet zero-fills ahead of its reads: small enough
// to stay in cache.
inline constexpr std::size_t kFillStep = std::size_t{256} * 1024;

[[nodiscard]] Length encode_length(std::uint64_t length);
[[nodiscard]] std::uint64_t decode_length(const Length& bytes);
[[nodiscard]] platform::IoError write_zero();
[[nodiscard]] platform::IoError end_inside_length();
[[nodiscard]] platform::IoError end_inside_body();
[[nodiscard]] platform::IoError length_over_limit(std::uint64_t length);

template <ByteWriter Writer>
asio::awaitable<std::expected<void, platform::IoError>> write_all(Writer& writer, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    auto accepted = co_await writer.write_some(bytes);
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    if (*accepted == 0) co_return std::unexpected(write_zero());
    bytes = bytes.subspan(*accepted);
  }
  co_return std::expected<void, platform::IoError>{};
}

// Fills `buffer` completely; `at_end` makes the error for an early end.
template <ByteReader Reader>
asio::awaitable<std::expected<void, platform::IoError>> read_exact(Reader& reader, std::span<std::uint8_t> buffer,
                                                                   platform::IoError (*at_end)()) {
  while (!buffer.empty()) {
    auto count = co_await reader.read_some(buffer);
    if (!count) co_return std::unexpected(std::move(count.error()));
    if (*count == 0) co_return std::unexpected(at_end());
    buffer = buffer.subspan(*count);
  }
  co_return std::expected<void, platform::IoError>{};
}

}  // namespace detail

template <ByteWriter Writer, PacketBody Body>
asio::awaitable<std::expected<std::uint64_t, platform::IoError>> write_packet(Writer& writer, Body body) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(std::ranges::data(body)),
                                            std::ranges::size(body));
  const detail::Length length = detail::encode_length(bytes.size());
  if (bytes.size() <= detail::kJoinedBody) {
    // One transfer, so that the reader wakes once for the packet.
    std::vector<std::uint8_t> packet(length.begin(), length.end());
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    if (auto written = co_await detail::write_all(writer, packet); !written) {
      co_return std::unexpected(std::move(written.error()));
    }
  } else {
    if (auto written = co_await detail::write_all(writer, length); !written) {
      co_return std::unexpected(std::move(written.error()));
    }
    if (auto written = co_await detail::write_all(writer, bytes); !written) {
      co_return std::unexpected(std::move(written.error()));
    }
  }
  if (auto flushed = co_await writer.flush(); !flushed) co_return std::unexpected(std::move(flushed.error()));
  co_return bytes.size();
}

template <ByteReader Reader>
asio::awaitable<std::expected<std::vector<std::uint8_t>, platform::IoError>> read_packet(Reader& reader) {
  detail::Length length_bytes{};
  if (auto read = co_await detail::read_exact(reader, length_bytes, &detail::end_inside_length); !read) {
    co_return std::unexpected(std::move(read.error()));
  }
  const std::uint64_t length = detail::decode_length(length_bytes);
  if (length > kMaxPacketLength) co_return std::unexpected(detail::length_over_limit(length));
  // A vector zero-fills what it grows by: grown a step at a time, just before
  // the reads that fill the step, the zeros are written to cache rather than
  // through to memory ahead of the bytes that replace them.
  std::vector<std::uint8_t> body;
  body.reserve(static_cast<std::size_t>(length));
  while (body.size() < length) {
    const std::size_t filled = body.size();
    body.resize(filled + std::min(static_cast<std::size_t>(length) - filled, detail::kFillStep));
    if (auto read = co_await detail::read_exact(reader, std::span(body).subspan(filled), &detail::end_inside_body);
        !read) {
      co_return std::unexpected(std::move(read.error()));
    }
  }
  co_return body;
}

}  // namespace media::common
