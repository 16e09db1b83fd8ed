#include "renderer/thumbnail_engine.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/path_text.hpp"
#include "platform/utf8.hpp"

namespace quorvin {

std::expected<ThumbnailEngine, ThumbnailEngineError> ThumbnailEngine::create(std::filesystem::path path) {
  // Take the path's storage so that it is released here, whatever the outcome.
  const std::filesystem::path owned = std::move(path);
  // Windows paths are UTF-16: one with an unpaired surrogate has no text.
  const std::optional<std::string> converted = platform::path_text(owned);
  const std::string_view text = converted ? std::string_view(*converted) : std::string_view();
  if (!converted || !platform::is_utf8(text)) {
    return std::unexpected(ThumbnailEngineError{ThumbnailEngineError::InvalidPath{}});
  }
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    NulError error{nul, std::vector<std::uint8_t>(text.begin(), text.end())};
    return std::unexpected(ThumbnailEngineError{ThumbnailEngineError::Nul{std::move(error)}});
  }
  // The copy lives until the renderer's constructor has returned.
  const auto terminated = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(terminated.get(), text.data(), text.size());
  return std::expected<ThumbnailEngine, ThumbnailEngineError>(std::in_place, Token{}, terminated.get());
}

ThumbnailEngine::ThumbnailEngine(Token, const char* resourcePath) : renderer(resourcePath) {}

void ThumbnailEngine::process_request() { renderer.process_request(); }

}  // namespace quorvin
