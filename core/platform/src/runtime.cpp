#include "platform/runtime.hpp"

#include "platform/process.hpp"
#include "platform/streams.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// What a run time leaves behind when a worker is stuck in a blocking call:
// never destroyed (destroying the pool would join the stuck worker), and kept
// reachable so that leak checkers see it as still in use.
struct Abandoned {
  std::unique_ptr<asio::thread_pool> pool;
  std::shared_ptr<detail::BlockingGate> gate;
};

void abandon(Abandoned abandoned) {
  static auto* const mutex = new std::mutex;
  static auto* const graveyard = new std::vector<Abandoned>;
  std::lock_guard lock(*mutex);
  graveyard->push_back(std::move(abandoned));
}

}  // namespace

std::expected<std::unique_ptr<Runtime>, IoError> Runtime::create() {
  ignore_broken_pipe_signal();
  keep_ended_children();
  use_binary_standard_streams();
  const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
  try {
    return std::unique_ptr<Runtime>(new Runtime(workers));
  } catch (const std::system_error& error) {
    // asio reports a worker thread that cannot be started by throwing.
    return std::unexpected(IoError::from_os(error.code().value()));
  }
}

Runtime::Runtime(std::size_t workers)
    : pool_(std::make_unique<asio::thread_pool>(workers)), gate_(std::make_shared<detail::BlockingGate>()) {}

Runtime::~Runtime() {
  pool_->stop();
  // A blocking transfer still under way (a read on an inherited standard
  // input, say) must not keep the program from ending.
  if (gate_->close()) {
    pool_.reset();
  } else {
    abandon({std::move(pool_), std::move(gate_)});
  }
}

asio::io_context& Runtime::io() { return io_; }

asio::thread_pool& Runtime::blocking_pool() { return *pool_; }

}  // namespace platform
