#pragma once

#include <iosfwd>
#include <string_view>

namespace platform {

// Writes `text` as a quoted debug form: quotes and backslashes escaped, line
// feeds, returns and tabs as \n \r \t, other control bytes as \u{1b}.
void write_debug_string(std::ostream& out, std::string_view text);

}  // namespace platform
