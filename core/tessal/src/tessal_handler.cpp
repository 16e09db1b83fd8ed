#include "tessal_handler.hpp"

#include <utility>

#include "print.hpp"

namespace tessal {

void TessalHandler::on_new_connection(Runner& runner, platform::LocalStream connection) const {
  runner.start_accept_task();
  // The client is closed without a byte read or written.
  { platform::LocalStream closing = std::move(connection); }
}

void TessalHandler::on_connection_failed(Runner& runner) const { runner.start_accept_task(); }

asio::awaitable<void> TessalHandler::on_probe_request(Runner& runner) const {
  runner.start_accept_task();
  if (!runner.transport) {
    print("No transport found!\n");
    co_return;
  }
  // The request exchange with the generator over `*runner.transport` goes
  // here (send_request, in address).
  co_return;
}

asio::awaitable<std::expected<void, RunnerError>> TessalHandler::on_quorvin_started(Runner& runner,
                                                                                    platform::Child child) const {
  std::optional<platform::PipeStream> input = child.take_stdin();
  if (!input) co_return std::unexpected(RunnerError{RunnerError::QuorvinProcess{}});
  std::optional<platform::PipeStream> output = child.take_stdout();
  if (!output) {
    input.reset();
    co_return std::unexpected(RunnerError{RunnerError::QuorvinProcess{}});
  }
  runner.transport.reset();
  runner.transport.emplace(std::move(*input), std::move(*output));

  // The generator's input stays open while we wait: the transport holds it.
  const auto status = co_await child.wait();
  if (!status) {
    print("Error waiting for quorvin to exit. Err=", status.error(), ". Restarting...\n");
    runner.start_quorvin_task();
  } else if (*status == 0) {
    print("quorvin exited successfully!\n");
  } else {
    print("quorvin crashed. Restarting...\n");
    runner.start_quorvin_task();
  }
  co_return std::expected<void, RunnerError>{};
}

void TessalHandler::on_terminate() const { print("\nTerminating...\n"); }

void TessalHandler::on_terminate_notice() const { print("\nTerminating...\n"); }

}  // namespace tessal
