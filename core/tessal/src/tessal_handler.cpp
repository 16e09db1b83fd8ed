/*
 * Implements the runner's event handlers, which keep no state of their own and act only on the
 * Runner passed in. Connection events just queue the next accept task; a probe sends one request
 * over the stored transport and prints the reply or the error; a started generator's pipes become
 * the transport while the handler awaits the child's exit and decides whether to restart it; both
 * terminate events print the same line.
 */
#include "tessal_handler.hpp"

#include <utility>

#include "address.hpp"
#include "platform/print_line.hpp"

namespace tessal {

void TessalHandler::on_new_connection(Runner& runner, platform::LocalStream connection) const {
  // The next accept is queued first so the endpoint keeps listening; the inner scope then destroys
  // the moved stream, closing it at once.
  runner.start_accept_task();
  // The client is closed without a byte read or written.
  { platform::LocalStream closing = std::move(connection); }
}

void TessalHandler::on_connection_failed(Runner& runner) const { runner.start_accept_task(); }

asio::awaitable<void> TessalHandler::on_probe_request(Runner& runner) const {
  runner.start_accept_task();
  if (!runner.transport) {
    platform::print_line("No transport found!\n");
    co_return;
  }
  media::common::Request request = probe_request();
  const auto reply = co_await send_request(*runner.transport, std::move(request));
  if (reply) {
    platform::print_line("Received response: ", *reply, "\n");
  } else {
    platform::print_line("Error sending request. Err=", reply.error(), "\n");
  }
}

asio::awaitable<std::expected<void, RunnerError>> TessalHandler::on_quorvin_started(Runner& runner,
                                                                                    platform::Child child) const {
  std::optional<platform::PipeStream> input = child.take_stdin();
  // Returning before the transport is touched leaves any earlier transport in place.
  if (!input) co_return std::unexpected(RunnerError{RunnerError::QuorvinProcess{}});
  std::optional<platform::PipeStream> output = child.take_stdout();
  if (!output) {
    // Closing the input already taken lets a child that reads its input to the end exit by itself.
    input.reset();
    co_return std::unexpected(RunnerError{RunnerError::QuorvinProcess{}});
  }
  // Resetting before emplacing closes the previous generator's pipes first, so that generator sees
  // its input end.
  runner.transport.reset();
  runner.transport.emplace(std::move(*input), std::move(*output));

  // The generator's input stays open while we wait: the transport holds it.
  const auto status = co_await child.wait();
  if (!status) {
    platform::print_line("Error waiting for quorvin to exit. Err=", status.error(), ". Restarting...\n");
    // A failed wait is treated like a crash: the generator is started again.
    runner.start_quorvin_task();
  } else if (*status == 0) {
    platform::print_line("quorvin exited successfully!\n");
  } else {
    platform::print_line("quorvin crashed. Restarting...\n");
    runner.start_quorvin_task();
  }
  co_return std::expected<void, RunnerError>{};
}

void TessalHandler::on_terminate() const { platform::print_line("\nTerminating...\n"); }

void TessalHandler::on_terminate_notice() const { platform::print_line("\nTerminating...\n"); }

}  // namespace tessal
