#pragma once

#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <cstddef>
#include <expected>
#include <memory>

#include "platform/io_error.hpp"

namespace platform {

// The run time of both programs: one io_context, driven by the main thread,
// runs the program's own coroutines; a pool of worker threads, one per
// processor, carries blocking transfers.
class Runtime {
 public:
  // Starts the worker threads; a thread that cannot be started is the error.
  [[nodiscard]] static std::expected<std::unique_ptr<Runtime>, IoError> create();

  [[nodiscard]] asio::io_context& io();
  [[nodiscard]] asio::thread_pool& blocking_pool();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

 private:
  explicit Runtime(std::size_t workers);
  asio::io_context io_;
  asio::thread_pool pool_;
};

}  // namespace platform
