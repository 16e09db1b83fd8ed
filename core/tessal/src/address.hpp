#pragma once

#include <asio/awaitable.hpp>

#include <expected>

#include "manager.hpp"
#include "media_common/request.hpp"
#include "media_common/response_envelope.hpp"

namespace tessal {

// Writes `request` to the generator as one packet, flushed, then reads one
// packet back and decodes it: the generator's reply. The transport is
// borrowed and left as it is, whatever happens. Errors: IO with the failed
// transfer's error; IO with an InvalidData error carrying the decode error's
// text when the reply is no ResponseEnvelope.
[[nodiscard]] asio::awaitable<std::expected<media::common::ResponseEnvelope, RunnerError>> send_request(
    Transport& transport, media::common::Request request);

// The request that probes the generator: a new version-4 UUID, as lower-case
// hyphenated text, for url, and the default transformation.
[[nodiscard]] media::common::Request probe_request();

}  // namespace tessal
