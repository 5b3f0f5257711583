#pragma once

// The word's value as a single-precision pattern rounded to the nearest, ties to even, as
// today's processors convert an integer: beside RNCONVERSION's truncated pattern, for the page.
// Nothing here is used by the program's own run.

#include <cstdint>

#include "arith/bit_word.h"
#include "arith/ripple_adder.h"
#include "arith/rn_conversion.h"

namespace quern {

struct RoundedPattern {
  BitWord pattern;
  bool half = false;    // the first bit truncation drops: worth half the last fraction flag
  bool beyond = false;  // any dropped bit after that one
  bool roundedUp = false;
};

// Quern's truncated pattern, plus 1 at its last fraction flag when the dropped bits are worth
// more than half of that flag, or exactly half and the flag is T (the tie goes to the even
// one). A carry out of the fraction goes on into the exponent, as the format means it to.
constexpr RoundedPattern roundToNearest(const BitWord& B) {
  RoundedPattern rounded;
  rounded.pattern = RNCONVERSION(B);
  int I = 2;
  while (I <= 32 && !B(I))
    ++I;
  const int half = I + 24;  // the first position after the 23 that follow the leading one
  if (half <= 32) rounded.half = B(half);
  for (int K = half + 1; K <= 32; ++K)
    rounded.beyond = rounded.beyond || B(K);
  rounded.roundedUp = rounded.half && (rounded.beyond || rounded.pattern(32));
  if (rounded.roundedUp) {
    BitWord one;
    one(32) = true;
    rippleAdd(rounded.pattern, one, rounded.pattern);
  }
  return rounded;
}

// The magnitude a pattern made from a word stands for: the leading one of weight
// 2^(exponent - 127) and the fraction's flags after it. Such a pattern's exponent is 0 (zero)
// or 127 to 158; for any other, and for fraction flags below weight 1, it gives 0.
constexpr std::int64_t patternMagnitude(const BitWord& pattern) {
  int exponent = 0;
  for (int J = 2; J <= 9; ++J)
    exponent = exponent * 2 + (pattern(J) ? 1 : 0);
  if (exponent < 127 || exponent > 158) return 0;
  const int weight = exponent - 127;
  std::int64_t magnitude = std::int64_t{1} << weight;
  for (int J = 10; J <= 32 && J - 9 <= weight; ++J)
    magnitude += pattern(J) ? std::int64_t{1} << (weight - (J - 9)) : 0;
  return magnitude;
}

}  // namespace quern
