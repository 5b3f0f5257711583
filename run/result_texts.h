#pragma once

// The messages the result blocks print, as the program's own words (its spelling included):
// the blocks print them, and the page's step view shows them beside the step that made them.

namespace quern {

inline constexpr char kSumExceedsText[] =
    "Sum excedes integer limit for 1 word representation of integer.";
inline constexpr char kCancelText[] =
    "The two numbers cancel eachother out perfectly to account for a 0 resultant.";
inline constexpr char kProductExceedsText[] =
    "Product excedes integer limit for 1 word representation of integer.";

}  // namespace quern
