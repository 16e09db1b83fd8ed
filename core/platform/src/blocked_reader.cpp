// Test helper: reads its standard input, where nothing arrives, until SIGINT
// asks it to stop; then ends normally.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/signal_set.hpp>

#include <unistd.h>

#include <cstdint>

#include "platform/runtime.hpp"
#include "platform/streams.hpp"

namespace {

asio::awaitable<void> read_input(platform::Runtime& runtime) {
  auto input = platform::StdStream::input(runtime);
  std::uint8_t byte;
  (void)co_await input.read_some({&byte, 1});
}

}  // namespace

int main() {
  auto runtime = platform::Runtime::create();
  if (!runtime) return 2;
  asio::io_context& io = (*runtime)->io();
  asio::signal_set stop(io, SIGINT);
  stop.async_wait([&](const asio::error_code&, int) { io.stop(); });
  asio::co_spawn(io, read_input(**runtime), asio::detached);
  asio::post(io, [] { (void)::write(STDOUT_FILENO, "reading\n", 8); });
  io.run();
  return 0;
}
