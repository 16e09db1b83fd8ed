#include "platform/process.hpp"

#include <windows.h>

#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "anonymous_pipe_windows.hpp"
#include "asio_error.hpp"
#include "interrupt_delivery.hpp"
#include "program_file_windows.hpp"

namespace platform {
namespace {

constexpr detail::PipeEndOptions kChildsEnd{.overlapped = false, .inheritable = true};
constexpr detail::PipeEndOptions kOurEnd{.overlapped = true, .inheritable = false};

// Our standard error as a handle for the child to inherit: a copy, since our
// own may not be inheritable. Nothing when we have none.
std::expected<UniqueHandle, IoError> inheritable_standard_error() {
  const HANDLE ours = ::GetStdHandle(STD_ERROR_HANDLE);
  if (ours == nullptr || ours == INVALID_HANDLE_VALUE) return UniqueHandle();
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), ours, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return std::unexpected(IoError::last_os_error());
  }
  return UniqueHandle(copy);
}

// The attribute list that limits what the child inherits to `handles`, so
// that no other inheritable handle of ours (our own standard streams among
// them) leaks into it.
class InheritOnly {
 public:
  static std::expected<InheritOnly, IoError> create(std::vector<HANDLE> handles) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    InheritOnly inherit(std::move(handles), size);
    if (!::InitializeProcThreadAttributeList(inherit.list(), 1, 0, &size)) {
      return std::unexpected(IoError::last_os_error());
    }
    inherit.initialized_ = true;
    if (!::UpdateProcThreadAttribute(inherit.list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.handles_.data(),
                                     inherit.handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return std::unexpected(IoError::last_os_error());
    }
    return inherit;
  }

  InheritOnly(InheritOnly&& other) noexcept
      : handles_(std::move(other.handles_)),
        storage_(std::move(other.storage_)),
        initialized_(std::exchange(other.initialized_, false)) {}
  InheritOnly& operator=(InheritOnly&&) = delete;
  ~InheritOnly() {
    if (initialized_) ::DeleteProcThreadAttributeList(list());
  }

  LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get()); }

 private:
  InheritOnly(std::vector<HANDLE> handles, SIZE_T size)
      : handles_(std::move(handles)), storage_(std::make_unique<std::byte[]>(size)) {}

  std::vector<HANDLE> handles_;
  std::unique_ptr<std::byte[]> storage_;
  bool initialized_ = false;
};

}  // namespace

void keep_ended_children() {}

std::expected<Child, IoError> Child::spawn(Runtime& runtime, const std::filesystem::path& program) {
  auto input = detail::make_anonymous_pipe(kChildsEnd, kOurEnd);
  if (!input) return std::unexpected(input.error());
  auto output = detail::make_anonymous_pipe(kOurEnd, kChildsEnd);
  if (!output) return std::unexpected(output.error());
  auto error = inheritable_standard_error();
  if (!error) return std::unexpected(error.error());

  std::vector<HANDLE> inherited = {input->read.get(), output->write.get()};
  if (*error) inherited.push_back(error->get());
  auto inherit = InheritOnly::create(std::move(inherited));
  if (!inherit) return std::unexpected(inherit.error());

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input->read.get();
  startup.StartupInfo.hStdOutput = output->write.get();
  startup.StartupInfo.hStdError = error->get();
  startup.lpAttributeList = inherit->list();

  const std::wstring application = detail::program_to_start(program).native();
  // The program's own name as written, as its argv[0]; a path holds no quote.
  std::wstring command_line = L"\"" + program.native() + L"\"";
  PROCESS_INFORMATION info{};
  // No flags of our own: no new console or process group, so the child
  // shares our console and receives its Ctrl-C.
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, nullptr, &startup.StartupInfo, &info)) {
    return std::unexpected(IoError::last_os_error());
  }
  ::CloseHandle(info.hThread);
  detail::AsyncProcess process(runtime.io(), info.hProcess);
  return Child(static_cast<int>(info.dwProcessId), std::move(process), PipeStream(runtime, std::move(input->write)),
               PipeStream(runtime, std::move(output->read)));
}

asio::awaitable<std::expected<std::uint32_t, IoError>> Child::wait() {
  stdin_.reset();
  if (!status_) {
    std::error_code wait_error;
    co_await pidfd_.async_wait(asio::redirect_error(asio::use_awaitable, wait_error));
    if (wait_error == asio::error::operation_aborted) throw std::system_error(wait_error);
    if (wait_error) co_return std::unexpected(detail::from_asio(wait_error));
    DWORD code = 0;
    if (!::GetExitCodeProcess(pidfd_.native_handle(), &code)) co_return std::unexpected(IoError::last_os_error());
    status_ = code;
    // A Ctrl-C that our handler has taken is reported before this exit. The
    // console delivers it to us and to the child on threads of their own, so
    // unlike a POSIX group signal it may also reach us only after the child
    // has ended of it.
    detail::complete_delivered_interrupt(co_await asio::this_coro::executor);
  }
  co_return *status_;
}

}  // namespace platform
