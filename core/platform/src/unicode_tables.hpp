#pragma once

#include <algorithm>
#include <span>

namespace platform {

// An inclusive range of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Sorted, disjoint ranges (generated): combining marks (categories Mn, Mc, Me)
// and characters that do not print (Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs but
// the space).
extern const std::span<const CodePointRange> kCombiningMarks;
extern const std::span<const CodePointRange> kNotPrintable;

[[nodiscard]] inline bool in_ranges(std::span<const CodePointRange> ranges, char32_t code_point) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), code_point,
                             [](char32_t cp, const CodePointRange& range) { return cp < range.first; });
  return it != ranges.begin() && code_point <= std::prev(it)->last;
}

}  // namespace platform
