#pragma once

#include <utility>

namespace platform {

// Sole owner of a Windows HANDLE; closes it when it ends. Both null and
// INVALID_HANDLE_VALUE mean "no handle".
class UniqueHandle {
 public:
  using Native = void*;

  UniqueHandle() = default;
  explicit UniqueHandle(Native handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  [[nodiscard]] Native get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != nullptr && handle_ != invalid(); }
  explicit operator bool() const { return valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] Native release() { return std::exchange(handle_, nullptr); }

  void reset(Native handle = nullptr);

 private:
  // INVALID_HANDLE_VALUE, without <windows.h> in every user of this header.
  static Native invalid() { return reinterpret_cast<Native>(static_cast<long long>(-1)); }

  Native handle_ = nullptr;
};

}  // namespace platform
