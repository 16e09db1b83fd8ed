#pragma once

#include <iosfwd>
#include <variant>

#include "platform/io_error.hpp"
#include "renderer/nul_error.hpp"

namespace quorvin {

// Why `ThumbnailEngine::create` failed.
struct ThumbnailEngineError {
  // Never produced by `create`; kept for the errors of the layer below.
  struct IO {
    platform::IoError error;
    friend bool operator==(const IO&, const IO&) = default;
  };
  // The path text holds a NUL byte.
  struct Nul {
    NulError error;
    friend bool operator==(const Nul&, const Nul&) = default;
  };
  // The path is not valid UTF-8.
  struct InvalidPath {
    friend bool operator==(const InvalidPath&, const InvalidPath&) = default;
  };

  std::variant<IO, Nul, InvalidPath> variant;

  friend bool operator==(const ThumbnailEngineError&, const ThumbnailEngineError&) = default;
};

// Debug forms: `IO(<I/O error>)`, `Nul(NulError(3, [...]))`, `InvalidPath`.
std::ostream& operator<<(std::ostream& out, const ThumbnailEngineError& error);

}  // namespace quorvin
