#include <iostream>
#include <ostream>
#include <string_view>
#include <variant>

#include "manager.hpp"
#include "platform/block_on.hpp"
#include "platform/runtime.hpp"
#include "platform/print_line.hpp"
#include "server.hpp"

namespace tessal {
namespace {

constexpr std::string_view kPrefix = "tessal";

// The manager's top-level error.
struct MainError {
  struct CreateListener {
    CreateListenerError error;
  };
  struct TessalRunner {
    RunnerError error;
  };
  std::variant<CreateListener, TessalRunner> variant;
};

// Debug forms: `CreateListener(...)`, `TessalRunner(...)`.
std::ostream& operator<<(std::ostream& out, const MainError& error) {
  if (const auto* listener = std::get_if<MainError::CreateListener>(&error.variant)) {
    return out << "CreateListener(" << listener->error << ")";
  }
  return out << "TessalRunner(" << std::get<MainError::TessalRunner>(error.variant).error << ")";
}

// Binds this account's endpoint and announces it with "Server running at ".
std::expected<platform::LocalListener, CreateListenerError> create_listener(platform::Runtime& runtime,
                                                                            std::string_view prefix) {
  auto name = socket_name(prefix);
  if (!name) return std::unexpected(CreateListenerError{CreateListenerError::Pipe{name.error()}});
  auto listener = platform::LocalListener::bind(runtime.io().get_executor(), *name);
  if (!listener) return std::unexpected(CreateListenerError{CreateListenerError::IO{listener.error()}});
  platform::print_line("Server running at ", *name, "\n");
  return std::move(*listener);
}

// The main body: the endpoint, the runner, and the runner's loop to its end.
asio::awaitable<std::expected<RunEnd, MainError>> async_main(platform::Runtime& runtime) {
  auto listener = create_listener(runtime, kPrefix);
  if (!listener) co_return std::unexpected(MainError{MainError::CreateListener{listener.error()}});

  auto runner = Runner::create(runtime, Server{std::move(*listener), std::string(kPrefix)}, std::nullopt);
  if (!runner) co_return std::unexpected(MainError{MainError::TessalRunner{runner.error()}});

  auto result = co_await runner->run();
  if (!result) co_return std::unexpected(MainError{MainError::TessalRunner{result.error()}});
  co_return *result;
}

}  // namespace
}  // namespace tessal

int main() {
  auto runtime = platform::Runtime::create();
  if (!runtime) {
    std::cerr << "Failed building the Runtime: " << runtime.error() << std::endl;
    return 101;
  }
  const auto result = platform::block_on((*runtime)->io(), tessal::async_main(**runtime));
  runtime->reset();
  if (!result) {
    std::cerr << "Error: " << result.error() << std::endl;
    return 1;
  }
  // A generator that could not be run has had its line already; the code
  // tells a script or a service manager that this was no clean stop.
  return *result == tessal::RunEnd::Stopped ? 0 : 1;
}
