#pragma once

#include <asio/awaitable.hpp>

#include <expected>

#include "manager.hpp"
#include "platform/local_socket.hpp"
#include "platform/process.hpp"

namespace tessal {

// The handlers of the runner's events. Stateless: they work on the runner.
class TessalHandler {
 public:
  // Starts the next accept task, then closes `connection` unread.
  void on_new_connection(Runner& runner, platform::LocalStream connection) const;

  // Starts the next accept task.
  void on_connection_failed(Runner& runner) const;

  // Starts the next accept task, then probes the latest generator with one
  // request and writes one line: "No transport found!" when none has started
  // yet, else "Received response: " with the reply or "Error sending
  // request. Err=" with the error. The transport stays as it is.
  [[nodiscard]] asio::awaitable<void> on_probe_request(Runner& runner) const;

  // Stores the child's pipes as the transport and waits for the child to
  // exit: no restart after exit code 0, an immediate restart after any other
  // outcome. QuorvinProcess when the child lacks a pipe; the child is never
  // stopped.
  [[nodiscard]] asio::awaitable<std::expected<void, RunnerError>> on_quorvin_started(Runner& runner,
                                                                                     platform::Child child) const;

  // Print "\nTerminating...\n"; the loop ends after the first and goes on
  // after the second.
  void on_terminate() const;
  void on_terminate_notice() const;
};

}  // namespace tessal
