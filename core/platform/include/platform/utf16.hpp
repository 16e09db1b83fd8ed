#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Conversions between UTF-8, our text, and UTF-16, the text of Windows' wide
// interfaces (names, paths, messages). Plain code, the same on every OS.

// `text` as UTF-8; nothing when it holds an unpaired surrogate, which no
// UTF-8 text can carry.
[[nodiscard]] std::optional<std::string> utf8_from_utf16(std::u16string_view text);

// The same, with each unpaired surrogate shown as U+FFFD: for messages.
[[nodiscard]] std::string utf8_from_utf16_lossy(std::u16string_view text);

// `text` as UTF-16; a byte that does not belong to well-formed UTF-8 becomes
// U+FFFD. NUL characters are kept.
[[nodiscard]] std::u16string utf16_from_utf8(std::string_view text);

}  // namespace platform
