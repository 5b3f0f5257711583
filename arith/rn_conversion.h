#pragma once

#include "arith/bit_word.h"
#include "arith/steps.h"

namespace quern {

// The word's value as a single-precision pattern: R(1) sign, R(2..9) the exponent biased by 127,
// R(10..32) the fraction after the leading one, truncated. Zero keeps its sign, all else false.
// The leading one and the bits the truncation drops are told to watch.
template <typename Watch = Unwatched>
constexpr BitWord RNCONVERSION(const BitWord& B, Watch&& watch = Watch()) {
  BitWord R;
  R(1) = B(1);

  int exponent = 0;
  int I = 2;
  while (I <= 32 && !B(I))
    ++I;
  watch.realLeadingOne(I);
  if (I <= 32) exponent = 159 - I;  // 127 + (32 - I), the weight of the leading one

  for (int J = 2; J <= 9; ++J) {
    const int weight = 1 << (9 - J);
    R(J) = exponent / weight > 0;
    exponent %= weight;
  }

  for (int J = 10; I + J - 9 <= 32 && J <= 32; ++J)
    R(J) = B(I + J - 9);
  for (int J = I + 24; J <= 32; ++J)  // past the 23 fraction flags after the leading one
    watch.realDropped(J, B(J));
  return R;
}

}  // namespace quern
