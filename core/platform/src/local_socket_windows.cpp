#include "platform/local_socket.hpp"

#include <windows.h>

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/windows/overlapped_ptr.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <system_error>

#include "asio_error.hpp"
#include "platform/debug_string.hpp"
#include "wide_windows.hpp"

namespace platform {
namespace {

constexpr std::string_view kPipePrefix = "\\\\.\\pipe\\";
constexpr DWORD kBufferSize = 512;

// One instance of the pipe: every instance alike but for the first, which
// the system refuses while any instance of the name exists.
std::expected<detail::AsyncPipe, IoError> create_instance(const asio::any_io_executor& executor,
                                                          const std::wstring& name, bool first) {
  const DWORD open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  const DWORD pipe_mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
  UniqueHandle handle(::CreateNamedPipeW(name.c_str(), open_mode, pipe_mode, PIPE_UNLIMITED_INSTANCES, kBufferSize,
                                         kBufferSize, 0, nullptr));
  if (!handle) return std::unexpected(IoError::last_os_error());
  detail::AsyncPipe instance(executor);
  asio::error_code error;
  instance.assign(handle.get(), error);
  if (error) return std::unexpected(detail::from_asio(error));
  (void)handle.release();
  return instance;
}

}  // namespace

namespace detail {

class PipeListenerState {
 public:
  PipeListenerState(asio::any_io_executor executor, std::wstring name, AsyncPipe instance)
      : executor_(std::move(executor)), name_(std::move(name)), instance_(std::move(instance)) {}

  // The accept lock: one accept at a time, the others in the order in which
  // they asked. False when the wait for it was cancelled. Everything here
  // runs on the io_context's one thread.
  asio::awaitable<bool> lock() {
    if (!locked_) {
      locked_ = true;
      co_return true;
    }
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(
        [this](auto handler) {
          auto slot = asio::get_associated_cancellation_slot(handler);
          auto waiter = std::make_shared<Waiter>(
              [handler = std::move(handler)](bool granted) mutable { std::move(handler)(granted); });
          waiting_.push_back(waiter);
          if (slot.is_connected()) {
            // A waiter that is let go ends its coroutine, which would
            // otherwise keep the io_context's work, and this state, forever.
            slot.assign([this, weak = std::weak_ptr<Waiter>(waiter)](asio::cancellation_type) {
              const auto cancelled = weak.lock();
              const auto found = std::find(waiting_.begin(), waiting_.end(), cancelled);
              if (!cancelled || found == waiting_.end()) return;
              waiting_.erase(found);
              asio::post(executor_, [cancelled] { (*cancelled)(false); });
            });
          }
        },
        asio::use_awaitable);
  }

  void unlock() {
    if (waiting_.empty()) {
      locked_ = false;
      return;
    }
    // The lock passes to the next waiter as it is.
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    asio::post(executor_, [next] { (*next)(true); });
  }

  // Waits until a client has connected to the current instance; one that
  // connected before, also one that has already left, counts at once.
  asio::awaitable<asio::error_code> connect() {
    asio::error_code result;
    auto token = asio::redirect_error(asio::use_awaitable, result);
    co_await asio::async_initiate<decltype(token), void(asio::error_code)>(
        [this](auto handler) {
          auto slot = asio::get_associated_cancellation_slot(handler);
          asio::windows::overlapped_ptr operation(
              executor_, [handler = std::move(handler)](asio::error_code error, std::size_t) mutable {
                std::move(handler)(error);
              });
          const HANDLE pipe = instance_.native_handle();
          const BOOL connected = ::ConnectNamedPipe(pipe, operation.get());
          const DWORD last_error = ::GetLastError();
          // A connect that finished at once still queues its completion on
          // the handle's port; the two errors below queue nothing.
          if (connected || last_error == ERROR_IO_PENDING) {
            if (slot.is_connected()) slot.assign([pipe](asio::cancellation_type) { ::CancelIoEx(pipe, nullptr); });
            operation.release();
          } else if (last_error == ERROR_PIPE_CONNECTED || last_error == ERROR_NO_DATA) {
            operation.complete(asio::error_code(), 0);
          } else {
            operation.complete(asio::error_code(static_cast<int>(last_error), asio::error::get_system_category()), 0);
          }
        },
        token);
    co_return result;
  }

  // Puts a new instance in place of the connected one and hands that over.
  std::expected<AsyncPipe, IoError> replace_instance() {
    auto next = create_instance(executor_, name_, false);
    if (!next) return std::unexpected(next.error());
    return std::exchange(instance_, std::move(*next));
  }

 private:
  asio::any_io_executor executor_;
  std::wstring name_;
  AsyncPipe instance_;
  using Waiter = std::move_only_function<void(bool)>;
  bool locked_ = false;
  std::deque<std::shared_ptr<Waiter>> waiting_;
};

}  // namespace detail

std::expected<LocalSocketName, IoError> LocalSocketName::create(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return std::unexpected(IoError::from_kind(IoErrorKind::InvalidInput, "name contains a NUL byte"));
  }
  return LocalSocketName(std::string(text));
}

std::ostream& operator<<(std::ostream& out, const LocalSocketName& name) {
  write_debug_string(out, std::string(kPipePrefix) + name.text());
  return out;
}

std::expected<LocalListener, IoError> LocalListener::bind(const asio::any_io_executor& executor,
                                                          const LocalSocketName& name) {
  std::wstring pipe_name = detail::to_wide(std::string(kPipePrefix) + name.text());
  auto first = create_instance(executor, pipe_name, true);
  if (!first) return std::unexpected(first.error());
  return LocalListener(std::make_shared<detail::PipeListenerState>(executor, std::move(pipe_name), std::move(*first)));
}

asio::awaitable<std::expected<LocalStream, IoError>> LocalListener::accept() {
  // The state outlives this listener object while an accept runs.
  const std::shared_ptr<detail::PipeListenerState> state = socket_;
  if (!co_await state->lock()) throw std::system_error(asio::error::operation_aborted);
  struct Unlock {
    detail::PipeListenerState& state;
    ~Unlock() { state.unlock(); }
  } unlock{*state};

  const asio::error_code error = co_await state->connect();
  if (error == asio::error::operation_aborted) throw std::system_error(error);
  if (error) co_return std::unexpected(detail::from_asio(error));
  // On failure the connected instance stays, and the next accept hands it
  // out at once.
  auto connected = state->replace_instance();
  if (!connected) co_return std::unexpected(connected.error());
  co_return LocalStream(std::move(*connected));
}

}  // namespace platform
