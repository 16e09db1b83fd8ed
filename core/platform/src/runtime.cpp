#include "platform/runtime.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

namespace platform {

std::expected<std::unique_ptr<Runtime>, IoError> Runtime::create() {
  const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
  try {
    return std::unique_ptr<Runtime>(new Runtime(workers));
  } catch (const std::system_error& error) {
    // asio reports a worker thread that cannot be started by throwing.
    return std::unexpected(IoError::from_os(error.code().value()));
  }
}

Runtime::Runtime(std::size_t workers) : pool_(workers) {}

Runtime::~Runtime() {
  // Blocking transfers still under way (a read on an inherited standard input,
  // say) must not keep the program from ending.
  pool_.stop();
}

asio::io_context& Runtime::io() { return io_; }

asio::thread_pool& Runtime::blocking_pool() { return pool_; }

}  // namespace platform
