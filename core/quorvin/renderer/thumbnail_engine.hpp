#pragma once

#include <expected>
#include <filesystem>

#include "renderer/thumbnail_engine_error.hpp"
#include "renderer/thumbnail_renderer.hpp"

namespace quorvin {

// Owns the generator's one renderer. The engine is built in its final place
// and never moved, so the renderer's destructor runs exactly once.
class ThumbnailEngine {
  struct Token {
    explicit Token() = default;
  };

 public:
  // Builds the renderer from the resource folder path, which is consumed.
  // `InvalidPath` when the path is not valid Unicode (UTF-8 on POSIX, UTF-16
  // on Windows; tested first), `Nul` when its text holds a NUL byte; neither
  // reaches the renderer. The text handed to the renderer is freed as soon as
  // its constructor returns.
  [[nodiscard]] static std::expected<ThumbnailEngine, ThumbnailEngineError> create(std::filesystem::path path);

  // The per-request operation: the renderer's, which does nothing.
  void process_request();

  // Only for `create`.
  ThumbnailEngine(Token, const char* resourcePath);
  ThumbnailEngine(const ThumbnailEngine&) = delete;
  ThumbnailEngine& operator=(const ThumbnailEngine&) = delete;

 private:
  ThumbnailRenderer renderer;
};

}  // namespace quorvin
