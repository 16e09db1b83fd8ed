#pragma once

#include <asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/io_error.hpp"
#include "platform/local_socket.hpp"
#include "platform/process.hpp"
#include "platform/runtime.hpp"
#include "platform/streams.hpp"
#include "platform/task_set.hpp"
#include "server.hpp"

namespace tessal {

class TessalHandler;

// Our ends of the current generator's standard input and output. Releasing it
// closes both, standard input first, so the generator sees its input end.
struct Transport {
  Transport(platform::PipeStream stdin_end, platform::PipeStream stdout_end);
  Transport(Transport&&) noexcept = default;
  Transport& operator=(Transport&&) = delete;
  ~Transport();

  platform::PipeStream stdin_pipe;   // we write requests here
  platform::PipeStream stdout_pipe;  // we read responses here
};

// What a request event may ask for. Nothing in the manager builds or reads it.
struct RequestDetail {
  struct Thumbnail {
    std::string url;
    std::string destination;
  };
  struct Snapshot {
    std::string url;
    std::string destination;
  };
  struct Metadata {
    std::string url;
  };
  struct Batch {
    std::vector<std::string> urls;
  };
  struct Forget {
    std::string uuid;
  };
  struct Ping {};
  std::variant<Thumbnail, Snapshot, Metadata, Batch, Forget, Ping> variant;
};

struct RequestPayload {
  std::optional<std::string> origin;
  std::optional<RequestDetail> detail;
};

// The result of every runner task.
struct NewConnection {
  platform::LocalStream connection;
};
struct ProbeRequest {
  RequestPayload payload;
};
struct IgnoredRequest {
  RequestPayload payload;
};
struct QuorvinStarted {
  platform::Child child;
};
struct ConnectionFailed {};
// How an event loop that no error ended has ended: stopped as asked (Ctrl-C,
// or no task left), or because a generator could not be run, which the
// manager's exit code reports as a failure.
enum class RunEnd { Stopped, QuorvinFailed };
struct Terminate {
  RunEnd end = RunEnd::Stopped;
};
struct TerminateNotice {};
using RunnerEvent = std::variant<NewConnection, ProbeRequest, IgnoredRequest, QuorvinStarted, ConnectionFailed,
                                 Terminate, TerminateNotice>;

// The error of the runner, its generator-started handler and the request
// exchange.
struct RunnerError {
  // A packet transfer of the request exchange failed.
  struct IO {
    platform::IoError error;
  };
  // A runner task threw or was cancelled.
  struct Join {
    platform::JoinError error;
  };
  // The started generator lacks its standard input or output pipe.
  struct QuorvinProcess {};
  // No generator executable at either place.
  struct QuorvinNotFound {};
  std::variant<IO, Join, QuorvinProcess, QuorvinNotFound> variant;
};

// Debug forms: `IO(...)`, `Join(...)`, `QuorvinProcess`, `QuorvinNotFound`.
std::ostream& operator<<(std::ostream& out, const RunnerError& error);

// The manager's centre: the endpoint, the running tasks, the transport to the
// current generator and the path that starts it. Its fields are the handlers'
// to work on; they are released in reverse order of declaration, `server`
// first and `handler` last.
class Runner {
 public:
  // Takes `quorvin_path` as given, without any test; without one, the first
  // of ./target/debug/quorvin and ./target/release/quorvin (relative to the
  // working directory, kept exactly as written) that platform::is_program_file
  // accepts: it exists and is not a folder (on Windows, also with ".exe").
  // QuorvinNotFound when none is, with `server` (and so the listener)
  // released before the return.
  [[nodiscard]] static std::expected<Runner, RunnerError> create(platform::Runtime& runtime, Server server,
                                                                 std::optional<std::filesystem::path> quorvin_path);

  // The event loop: starts the start, accept and Ctrl-C tasks, then hands
  // each task's event, in finish order, to its handler and waits for the
  // handler before taking the next. Ends with the Terminate event's RunEnd,
  // with QuorvinFailed after a failed generator-started handler, and with
  // Stopped when no task is left; with Join when a task threw or was
  // cancelled. Called once; the runner must outlive it.
  [[nodiscard]] asio::awaitable<std::expected<RunEnd, RunnerError>> run();

  // Adds an accept task holding a new reference to `server`.
  void start_accept_task();
  // Adds a start task with its own copy of `quorvin_path`.
  void start_quorvin_task();

  Runner(Runner&&) noexcept = default;
  Runner& operator=(Runner&&) = delete;

  platform::Runtime* runtime;
  std::shared_ptr<TessalHandler> handler;
  std::filesystem::path quorvin_path;
  std::optional<Transport> transport;
  platform::TaskSet<RunnerEvent> tasks;
  std::shared_ptr<Server> server;

 private:
  Runner(platform::Runtime& runtime, std::shared_ptr<Server> server, std::filesystem::path quorvin_path);
};

// Starts the generator at `quorvin_path`: QuorvinStarted with the child, or,
// after the line "Unable to start quorvin at ...", Terminate with
// QuorvinFailed.
[[nodiscard]] asio::awaitable<RunnerEvent> start_quorvin(platform::Runtime& runtime,
                                                         std::filesystem::path quorvin_path);

// Waits for one client: NewConnection with it, or, after the line
// "Connection Failed. Err=...", ConnectionFailed.
[[nodiscard]] asio::awaitable<RunnerEvent> accept_connection(std::shared_ptr<Server> server);

// Waits for Ctrl-C, then Terminate; Terminate at once, silently, when the
// wait cannot be set up.
[[nodiscard]] asio::awaitable<RunnerEvent> wait_ctrl_c();

}  // namespace tessal
