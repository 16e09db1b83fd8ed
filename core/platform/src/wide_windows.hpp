#pragma once

#include <optional>
#include <string>
#include <string_view>

// Our UTF-8 text to and from the UTF-16 of Windows' wide interfaces.
namespace platform::detail {

[[nodiscard]] std::wstring to_wide(std::string_view text);
// Nothing when `text` holds an unpaired surrogate.
[[nodiscard]] std::optional<std::string> from_wide(std::wstring_view text);
// An unpaired surrogate shows as U+FFFD: for messages.
[[nodiscard]] std::string from_wide_lossy(std::wstring_view text);

}  // namespace platform::detail
