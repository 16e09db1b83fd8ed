#pragma once

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/io_error.hpp"

namespace platform {

namespace detail {
class BlockingGate;
}

// The run time of both programs: one io_context, driven by the main thread,
// runs the program's own coroutines; a pool of worker threads, one per
// processor, carries blocking transfers.
//
// Building a run time also sets what the process inherited, whoever started
// it: SIGPIPE ignored (ignore_broken_pipe_signal in streams.hpp), so that a
// write to a closed pipe is an error value; SIGCHLD at its default
// (keep_ended_children in process.hpp), so that a child stays for
// Child::wait to reap; the standard streams in binary mode
// (use_binary_standard_streams), so that lines end in a single line feed on
// Windows too.
class Runtime {
 public:
  // Starts the worker threads; a thread that cannot be started is the error.
  [[nodiscard]] static std::expected<std::unique_ptr<Runtime>, IoError> create();

  // Run by one thread only, the main thread (PipeStream relies on it).
  [[nodiscard]] asio::io_context& io();
  // Work posted here directly is waited for when the run time ends: calls
  // that may block for good belong in run_blocking.
  [[nodiscard]] asio::thread_pool& blocking_pool();

  // Runs `job` (a callable that must not throw) on a worker thread; the
  // calling coroutine suspends meanwhile and resumes on its own executor with
  // the job's result. A job still under way when the run time ends is
  // abandoned, not waited for: the program can end while a worker is stuck
  // in a blocking read of an inherited standard input.
  // Pass a named job: g++ 12 destroys a lambda temporary that stands inside a
  // co_await expression twice (see core/COMPILER_WORKAROUNDS.md).
  template <typename Job>
  [[nodiscard]] asio::awaitable<std::invoke_result_t<Job&>> run_blocking(Job job);

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

 private:
  explicit Runtime(std::size_t workers);
  asio::io_context io_;
  // Declared after io_, so that it ends first; dropped unjoined when stuck.
  std::unique_ptr<asio::thread_pool> pool_;
  std::shared_ptr<detail::BlockingGate> gate_;
};

namespace detail {

// Counts the jobs handed to the pool and tells a finishing job whether the
// run time (and so its io_context) still exists.
class BlockingGate {
 public:
  void enter() {
    std::lock_guard lock(mutex_);
    ++in_flight_;
  }

  // Hands the finished `task` to `deliver` while the run time exists and
  // then ends it, both under the lock so that the io_context cannot end
  // meanwhile. Once the run time has ended, keeps the task alive for good
  // instead: it refers to the gone io_context, so it can be neither used nor
  // destroyed.
  template <typename Task, typename Deliver>
  void leave(std::shared_ptr<Task> task, Deliver&& deliver) {
    std::lock_guard lock(mutex_);
    --in_flight_;
    if (!open_) {
      orphans_.push_back(std::move(task));
      return;
    }
    std::forward<Deliver>(deliver)(*task);
    task.reset();
  }

  // Refuses further deliveries; true when no job was under way.
  bool close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    return in_flight_ == 0;
  }

 private:
  std::mutex mutex_;
  bool open_ = true;
  std::size_t in_flight_ = 0;
  std::vector<std::shared_ptr<void>> orphans_;
};

}  // namespace detail

template <typename Job>
asio::awaitable<std::invoke_result_t<Job&>> Runtime::run_blocking(Job job) {
  using Result = std::invoke_result_t<Job&>;
  auto initiate = [this](auto handler, Job job) {
    using Handler = decltype(handler);
    auto executor = asio::get_associated_executor(handler, io_.get_executor());
    struct Task {
      Handler handler;
      Job job;
      asio::executor_work_guard<decltype(executor)> work;
    };
    auto task = std::make_shared<Task>(Task{std::move(handler), std::move(job), asio::make_work_guard(executor)});
    gate_->enter();
    asio::post(*pool_, [task = std::move(task), gate = gate_]() mutable {
      Result result = task->job();
      gate->leave(std::move(task), [&result](Task& finished) {
        asio::post(finished.work.get_executor(),
                   [handler = std::move(finished.handler), result = std::move(result)]() mutable {
                     std::move(handler)(std::move(result));
                   });
      });
    });
  };
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Result)>(initiate, asio::use_awaitable,
                                                                                        std::move(job));
}

}  // namespace platform
