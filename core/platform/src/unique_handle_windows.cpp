/*
 * Closes the held Windows handle, when it is valid, before storing the new one.
 */
#include "platform/unique_handle.hpp"

#include <windows.h>

namespace platform {

void UniqueHandle::reset(Native handle) {
  if (valid()) ::CloseHandle(handle_);
  handle_ = handle;
}

}  // namespace platform
