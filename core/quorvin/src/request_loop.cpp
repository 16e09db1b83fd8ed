#include "src/request_loop.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "media_common/pipes/packet.hpp"
#include "platform/print_line.hpp"
#include "platform/streams.hpp"

namespace quorvin {
namespace {

using media::common::ResponseEnvelope;

GeneratorError io_failure(platform::IoError error) { return GeneratorError{GeneratorError::IO{std::move(error)}}; }

// The stream stays in step: a body that is no Request still gets one reply,
// carrying the decode error's text.
ResponseEnvelope invalid_request(const media::common::DecodeError& error) {
  std::string text = error.to_string();
  platform::print_line("[quorvin] Invalid request: ", text, "\n");
  ResponseEnvelope reply;
  reply.result.emplace(media::common::Error{std::move(text)});
  return reply;
}

}  // namespace

ResponseEnvelope handle_request(ThumbnailEngine& engine, media::common::Request request) {
  platform::print_line("[quorvin] Handling request: ", request, "\n");
  engine.process_request();
  ResponseEnvelope reply;
  reply.result.emplace(media::common::Response{media::common::MediaReference{}, {}});
  return reply;
}

asio::awaitable<GeneratorError> serve_requests(platform::Runtime& runtime, ThumbnailEngine& engine) {
  for (;;) {
    platform::print_line("[quorvin] Waiting for a request....\n");
    std::expected<std::vector<std::uint8_t>, platform::IoError> body;
    {
      // A handle per packet: nothing is read ahead, so the next one misses no byte.
      auto input = platform::StdStream::input(runtime);
      body = co_await media::common::read_packet(input);
    }
    if (!body) co_return io_failure(std::move(body.error()));

    // The body goes as soon as it is decoded: at the framing limit it is as
    // large as the request that is yet to be printed.
    auto request = media::common::Request::decode(std::exchange(*body, {}));
    const ResponseEnvelope reply = request ? handle_request(engine, std::move(*request))
                                           : invalid_request(request.error());
    std::vector<std::uint8_t> encoded;
    reply.encode(encoded);

    auto output = platform::StdStream::output(runtime);
    if (auto written = co_await media::common::write_packet(output, std::move(encoded)); !written) {
      co_return io_failure(std::move(written.error()));
    }
  }
}

}  // namespace quorvin
