/*
 * Runs the manager's event loop around one generator executable and one local endpoint.
 * Runner::create uses a given path or searches the fixed candidates, then wraps the Server in a
 * shared pointer. run spawns three tasks into one TaskSet: start the generator, accept one client,
 * and wait for Ctrl-C. It takes their events in finish order and passes each to a TessalHandler
 * method. start_accept_task and start_quorvin_task add further tasks to the same set. Each task
 * function turns its outcome into a RunnerEvent and prints a line itself on failure.
 */
#include "manager.hpp"

#include <ostream>
#include <utility>

#include "platform/interrupt.hpp"
#include "platform/print_line.hpp"
#include "platform/program_file.hpp"
#include "tessal_handler.hpp"

namespace tessal {
namespace {

// Debug is tried before release. A folder at the debug place fails is_program_file, so the release
// place is taken then. Both paths are relative to the working directory.
constexpr const char* kQuorvinCandidates[] = {"./target/debug/quorvin", "./target/release/quorvin"};

// A candidate is taken, as written, when it names something to start as a
// program (on Windows also as the same name with ".exe").
std::optional<std::filesystem::path> find_quorvin() {
  for (const char* candidate : kQuorvinCandidates) {
    if (platform::is_program_file(candidate)) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

}  // namespace

Transport::Transport(platform::PipeStream stdin_end, platform::PipeStream stdout_end)
    : stdin_pipe(std::move(stdin_end)), stdout_pipe(std::move(stdout_end)) {}

// The moved-to local dies when this body ends, before the members are destroyed. Without it,
// stdout_pipe would close first.
Transport::~Transport() {
  // Members would end in reverse order; the generator's input goes first.
  [[maybe_unused]] platform::PipeStream closing = std::move(stdin_pipe);
}

std::ostream& operator<<(std::ostream& out, const RunnerError& error) {
  struct Printer {
    std::ostream& out;
    void operator()(const RunnerError::IO& io) const { out << "IO(" << io.error << ")"; }
    void operator()(const RunnerError::Join& join) const { out << "Join(" << join.error << ")"; }
    void operator()(const RunnerError::QuorvinProcess&) const { out << "QuorvinProcess"; }
    void operator()(const RunnerError::QuorvinNotFound&) const { out << "QuorvinNotFound"; }
  };
  std::visit(Printer{out}, error.variant);
  return out;
}

// Each Runner gets a fresh handler, and its task set runs on the runtime's io executor.
Runner::Runner(platform::Runtime& runtime, std::shared_ptr<Server> server, std::filesystem::path quorvin_path)
    : runtime(&runtime),
      handler(std::make_shared<TessalHandler>()),
      quorvin_path(std::move(quorvin_path)),
      tasks(runtime.io().get_executor()),
      server(std::move(server)) {}

std::expected<Runner, RunnerError> Runner::create(platform::Runtime& runtime, Server server,
                                                  std::optional<std::filesystem::path> quorvin_path) {
  // A path that is given skips both the search and the is_program_file test.
  if (!quorvin_path) quorvin_path = find_quorvin();
  if (!quorvin_path) {
    // Closes the listener before the caller sees the error.
    Server released = std::move(server);
    return std::unexpected(RunnerError{RunnerError::QuorvinNotFound{}});
  }
  // The shared Server lets each accept task hold its own reference.
  return Runner(runtime, std::make_shared<Server>(std::move(server)), std::move(*quorvin_path));
}

void Runner::start_accept_task() { tasks.spawn(accept_connection(server)); }

void Runner::start_quorvin_task() { tasks.spawn(start_quorvin(*runtime, quorvin_path)); }

// The generator start is spawned before the accept and Ctrl-C tasks. Later events still arrive in
// whatever order the tasks finish.
asio::awaitable<std::expected<RunEnd, RunnerError>> Runner::run() {
  start_quorvin_task();
  start_accept_task();
  tasks.spawn(wait_ctrl_c());
  for (;;) {
    auto next = co_await tasks.join_next();
    // An empty result means the task set has no task left.
    if (!next) co_return RunEnd::Stopped;
    // The inner error is a task that threw or was cancelled.
    if (!*next) co_return std::unexpected(RunnerError{RunnerError::Join{std::move(next->error())}});

    // This local copy keeps the handler alive across the co_await calls, even if a handler
    // replaces runner.handler.
    const std::shared_ptr<TessalHandler> handler_ref = handler;
    RunnerEvent& event = **next;
    if (auto* accepted = std::get_if<NewConnection>(&event)) {
      handler_ref->on_new_connection(*this, std::move(accepted->connection));
    } else if (std::holds_alternative<ProbeRequest>(event)) {
      co_await handler_ref->on_probe_request(*this);
    } else if (auto* started = std::get_if<QuorvinStarted>(&event)) {
      // A failure here prints its line and ends the loop with QuorvinFailed, so main exits with 1.
      auto handled = co_await handler_ref->on_quorvin_started(*this, std::move(started->child));
      if (!handled) {
        platform::print_line("Error running quorvin. Err=", handled.error(), "\n");
        co_return RunEnd::QuorvinFailed;
      }
    } else if (std::holds_alternative<ConnectionFailed>(event)) {
      handler_ref->on_connection_failed(*this);
    } else if (const auto* terminate = std::get_if<Terminate>(&event)) {
      handler_ref->on_terminate();
      co_return terminate->end;
    } else if (std::holds_alternative<TerminateNotice>(event)) {
      handler_ref->on_terminate_notice();
    }
    // IgnoredRequest has no handler: the event just ends here.
  }
}

asio::awaitable<RunnerEvent> start_quorvin(platform::Runtime& runtime, std::filesystem::path quorvin_path) {
  auto child = platform::Child::spawn(runtime, quorvin_path);
  if (!child) {
    platform::print_line("Unable to start quorvin at ", quorvin_path, ". Err=", child.error(), "! Exiting...\n");
    // The loop returns this RunEnd directly, so a start failure is never retried.
    co_return Terminate{RunEnd::QuorvinFailed};
  }
  co_return QuorvinStarted{std::move(*child)};
}

asio::awaitable<RunnerEvent> accept_connection(std::shared_ptr<Server> server) {
  auto connection = co_await server->listener.accept();
  // The reference is dropped as soon as the accept completes, not when the event is handled.
  server.reset();
  if (!connection) {
    platform::print_line("Connection Failed. Err=", connection.error(), "\n");
    co_return ConnectionFailed{};
  }
  co_return NewConnection{std::move(*connection)};
}

asio::awaitable<RunnerEvent> wait_ctrl_c() {
  // However the wait ends, the manager is to end.
  (void)co_await platform::wait_for_interrupt();
  co_return Terminate{};
}

}  // namespace tessal
