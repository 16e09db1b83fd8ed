#pragma once

#include <asio/awaitable.hpp>

#include "media_common/request.hpp"
#include "media_common/response_envelope.hpp"
#include "platform/runtime.hpp"
#include "renderer/thumbnail_engine.hpp"
#include "src/generator_error.hpp"

namespace quorvin {

// Prints the request, runs the engine's per-request operation and returns
// the reply to every request: a Response whose metadata is a MediaReference
// with an empty uuid and no state, and an empty snapshot.
[[nodiscard]] media::common::ResponseEnvelope handle_request(ThumbnailEngine& engine, media::common::Request request);

// Answers the packets on standard input with packets on standard output, one
// at a time, until a transfer fails (the end of standard input included);
// that failure, as `IO`, is the result. A body that is no Request is answered
// with an Error envelope and the loop goes on.
[[nodiscard]] asio::awaitable<GeneratorError> serve_requests(platform::Runtime& runtime, ThumbnailEngine& engine);

}  // namespace quorvin
