#include "renderer/thumbnail_engine.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace quorvin {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::expected<ThumbnailEngine, ThumbnailEngineError> ThumbnailEngine::create(std::filesystem::path path) {
  // Take the path's storage so that it is released here, whatever the outcome.
  const std::filesystem::path owned = std::move(path);
  const std::string_view text = owned.native();
  if (!is_valid_utf8(text)) return std::unexpected(ThumbnailEngineError{ThumbnailEngineError::InvalidPath{}});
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
