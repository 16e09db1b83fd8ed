/*
 * Carries out one request exchange with a generator: the Request is encoded and written as a
 * single packet, then one packet is read back and decoded as a ResponseEnvelope. Every failure,
 * whether writing, reading or decoding, comes back as RunnerError::IO. A probe request is built
 * separately, with a fresh random UUID each time.
 */
#include "address.hpp"

#include <uuid/uuid.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "media_common/pipes/packet.hpp"
#include "platform/io_error.hpp"

namespace tessal {
namespace {

using media::common::ResponseEnvelope;

RunnerError io_error(platform::IoError error) { return RunnerError{RunnerError::IO{std::move(error)}}; }

std::string new_uuid_text() {
  uuid_t uuid;
  ::uuid_generate_random(uuid);
  // uuid_unparse_lower writes 36 characters plus a terminating NUL, hence 37 bytes; the string
  // keeps only the 36.
  char text[37];
  ::uuid_unparse_lower(uuid, text);
  return std::string(text, 36);
}

}  // namespace

asio::awaitable<std::expected<ResponseEnvelope, RunnerError>> send_request(Transport& transport,
                                                                           media::common::Request request) {
  std::vector<std::uint8_t> encoded;
  request.encode(encoded);
  // A failed write returns before any read, so no reply is ever awaited for a request that did not
  // go out.
  if (auto written = co_await media::common::write_packet(transport.stdin_pipe, std::span<const std::uint8_t>(encoded));
      !written) {
    co_return std::unexpected(io_error(std::move(written.error())));
  }
  auto body = co_await media::common::read_packet(transport.stdout_pipe);
  if (!body) co_return std::unexpected(io_error(std::move(body.error())));
  // A body of length 0 still reaches the decoder, which yields an envelope whose result is None.
  auto envelope = ResponseEnvelope::decode(*body);
  // The exchange's one error is IO, so a reply that does not decode is
  // reported as data that is not what it should be.
  if (!envelope) {
    co_return std::unexpected(
        io_error(platform::IoError::from_kind(platform::IoErrorKind::InvalidData, envelope.error().to_string())));
  }
  co_return std::move(*envelope);
}

media::common::Request probe_request() {
  return media::common::Request{new_uuid_text(), media::common::Transformation{}};
}

}  // namespace tessal
