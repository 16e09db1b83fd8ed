/*
 * Converts between UTF-8 and Windows wide strings by viewing wchar_t data as char16_t, which the
 * static_assert checks is the same size, and reuses the UTF-16 converters for the work.
 */
#include "wide_windows.hpp"

#include "platform/utf16.hpp"

namespace platform::detail {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::u16string_view as_utf16(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

}  // namespace

std::wstring to_wide(std::string_view text) {
  const std::u16string units = utf16_from_utf8(text);
  return std::wstring(units.begin(), units.end());
}

std::optional<std::string> from_wide(std::wstring_view text) { return utf8_from_utf16(as_utf16(text)); }

std::string from_wide_lossy(std::wstring_view text) { return utf8_from_utf16_lossy(as_utf16(text)); }

}  // namespace platform::detail
