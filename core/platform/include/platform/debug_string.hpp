#pragma once

#include <iosfwd>
#include <string_view>

namespace platform {

// Writes `text` between double quotes, the one escaping of quoted texts in
// the programs (messages' debug forms and platform values alike): \" \\ \n
// \r \t \0 for those characters; \u{hex} (lower case, no leading zeros) for
// any other character that does not print and for combining marks; every
// other character unchanged. A byte that is not part of well-formed UTF-8
// prints as U+FFFD.
void write_debug_string(std::ostream& out, std::string_view text);

}  // namespace platform
