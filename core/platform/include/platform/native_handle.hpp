#pragma once

// The system's own types that the platform interfaces carry, chosen per OS:
// everything else in those interfaces is the same on every system.

#if defined(_WIN32)

#include <asio/windows/object_handle.hpp>
#include <asio/windows/stream_handle.hpp>

#include "platform/unique_handle.hpp"

namespace platform {

// An owned end of a pipe: a HANDLE opened for overlapped I/O.
using PipeEnd = UniqueHandle;

namespace detail {
// A borrowed handle, such as that of a standard stream.
using RawHandle = void*;
// A pipe end driven by the io_context (an I/O completion port).
using AsyncPipe = asio::windows::stream_handle;
// A process handle whose end is awaited through a system wait registration.
using AsyncProcess = asio::windows::object_handle;
}  // namespace detail

}  // namespace platform

#else

#include <asio/posix/stream_descriptor.hpp>

#include "platform/unique_fd.hpp"

namespace platform {

// An owned end of a pipe: a file descriptor.
using PipeEnd = UniqueFd;

namespace detail {
// A borrowed descriptor, such as that of a standard stream.
using RawHandle = int;
// A pipe end driven by the io_context's reactor.
using AsyncPipe = asio::posix::stream_descriptor;
// A process descriptor (pidfd), readable once the process has ended.
using AsyncProcess = asio::posix::stream_descriptor;
}  // namespace detail

}  // namespace platform

#endif
