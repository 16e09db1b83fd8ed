#pragma once

#include <iosfwd>
#include <variant>

#include "platform/io_error.hpp"
#include "renderer/nul_error.hpp"
#include "renderer/thumbnail_engine_error.hpp"

namespace quorvin {

// Why the generator ended. Errors pass up unchanged, without added context.
struct GeneratorError {
  // The resource folder could not be resolved, or a transfer on standard input
  // or output failed (the end of standard input included).
  struct IO {
    platform::IoError error;
    friend bool operator==(const IO&, const IO&) = default;
  };
  // The engine could not be built.
  struct ThumbnailEngine {
    ThumbnailEngineError error;
    friend bool operator==(const ThumbnailEngine&, const ThumbnailEngine&) = default;
  };
  // A text with a NUL byte; no step of the generator produces it.
  struct CString {
    NulError error;
    friend bool operator==(const CString&, const CString&) = default;
  };

  std::variant<IO, ThumbnailEngine, CString> variant;

  friend bool operator==(const GeneratorError&, const GeneratorError&) = default;
};

// Debug forms: `IO(<I/O error>)`, `ThumbnailEngine(<engine error>)`,
// `CString(NulError(...))`.
std::ostream& operator<<(std::ostream& out, const GeneratorError& error);

}  // namespace quorvin
