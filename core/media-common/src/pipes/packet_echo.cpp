// Test helper: echoes every packet of its standard input on its standard
// output, through a new stream per packet. Ends with 1 when the input fails
// or ends, 2 when the output fails, printing the error on standard error.
#include <asio/co_spawn.hpp>

#include <iostream>

#include "media_common/pipes/packet.hpp"
#include "platform/runtime.hpp"
#include "platform/streams.hpp"

namespace {

asio::awaitable<std::expected<std::vector<std::uint8_t>, platform::IoError>> read_one(platform::Runtime& runtime) {
  auto input = platform::StdStream::input(runtime);
  co_return co_await media::common::read_packet(input);
}

asio::awaitable<int> echo(platform::Runtime& runtime) {
  for (;;) {
    auto body = co_await read_one(runtime);
    if (!body) {
      std::cerr << "Error: " << body.error() << '\n';
      co_return 1;
    }
    auto output = platform::StdStream::output(runtime);
    if (auto written = co_await media::common::write_packet(output, std::move(*body)); !written) {
      std::cerr << "Error: " << written.error() << '\n';
      co_return 2;
    }
  }
}

}  // namespace

int main() {
  auto runtime = platform::Runtime::create();
  if (!runtime) return 101;
  int code = 0;
  asio::co_spawn((*runtime)->io(), echo(**runtime), [&](std::exception_ptr, int result) { code = result; });
  (*runtime)->io().run();
  return code;
}
