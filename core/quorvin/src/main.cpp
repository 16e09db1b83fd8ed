// The generator: announces itself, builds its thumbnail engine from the
// resource folder beside the executable, then answers requests on standard
// input and output until a transfer fails.

#include <asio/co_spawn.hpp>

#include <exception>
#include <expected>
#include <optional>

#include "platform/print_line.hpp"
#include "platform/runtime.hpp"
#include "renderer/thumbnail_engine.hpp"
#include "src/generator_error.hpp"
#include "src/request_loop.hpp"
#include "src/resource_path.hpp"

namespace quorvin {
namespace {

asio::awaitable<std::expected<void, GeneratorError>> async_main(platform::Runtime& runtime) {
  platform::print_line("[quorvin] Started....\n");
  auto path = resource_path();
  if (!path) co_return std::unexpected(std::move(path.error()));
  platform::print_line("[quorvin] Resource Path: ", *path, "\n");
  auto engine = ThumbnailEngine::create(std::move(*path));
  if (!engine) co_return std::unexpected(GeneratorError{GeneratorError::ThumbnailEngine{std::move(engine.error())}});
  // The engine ends with this frame, before the failure reaches main.
  co_return std::unexpected(co_await serve_requests(runtime, *engine));
}

}  // namespace
}  // namespace quorvin

int main() {
  auto runtime = platform::Runtime::create();
  if (!runtime) {
    platform::print_line("Failed building the Runtime: ", runtime.error(), "\n");
    return 101;
  }

  std::optional<std::expected<void, quorvin::GeneratorError>> result;
  asio::co_spawn((*runtime)->io(), quorvin::async_main(**runtime),
                 [&](std::exception_ptr failure, std::expected<void, quorvin::GeneratorError> outcome) {
                   if (failure) std::rethrow_exception(failure);
                   result = std::move(outcome);
                 });
  (*runtime)->io().run();
  runtime->reset();

  if (result && result->has_value()) return 0;
  if (result) platform::print_line("Error: ", result->error(), "\n");
  return 1;
}
