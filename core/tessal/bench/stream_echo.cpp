// The generator's request loop with nothing but its transfers: each packet on
// standard input, read through the standard streams and the packet framing,
// is answered with the generator's fixed reply, until the input ends. What
// the generator adds to it is its logging and its engine.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <cstdint>
#include <span>
#include <vector>

#include "media_common/pipes/packet.hpp"
#include "platform/runtime.hpp"
#include "platform/streams.hpp"

namespace {

asio::awaitable<void> answer(platform::Runtime& runtime) {
  static const std::vector<std::uint8_t> kReply = {0x0a, 0x02, 0x0a, 0x00};
  for (;;) {
    // A stream per packet, as the generator has it.
    auto input = platform::StdStream::input(runtime);
    if (!co_await media::common::read_packet(input)) co_return;
    auto output = platform::StdStream::output(runtime);
    if (!co_await media::common::write_packet(output, std::span(kReply))) co_return;
  }
}

}  // namespace

int main() {
  auto runtime = platform::Runtime::create();
  if (!runtime) return 101;
  asio::co_spawn((*runtime)->io(), answer(**runtime), asio::detached);
  (*runtime)->io().run();
  return 0;
}
