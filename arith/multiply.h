#pragma once

#include "arith/bit_word.h"
#include "arith/ripple_adder.h"
#include "arith/steps.h"

namespace quern {

struct MultiplyResult {
  BitWord word;
  // Multiplier steps whose partial product left the word; each prints the out-of-range
  // message once, console then report file, before the product is shown.
  int overflowSteps = 0;
};

// Shift-and-add: for each true multiplier bit, the multiplicand moved toward position 1 is added
// into the product. The magnitude is (|BNM1| x |BNM2|) mod 2^31; the sign is the exclusive-or of
// the signs, also for a zero magnitude. A step overflows when its add carries out of the word or
// its shift pushes a true multiplicand bit to weight 2^31 or above. Each step is told to watch.
template <typename Watch = Unwatched>
constexpr MultiplyResult MULTIPLY(const BitWord& BNM1, const BitWord& BNM2,
                                  Watch&& watch = Watch()) {
  MultiplyResult result;
  BitWord& BNM3 = result.word;
  BNM3(1) = BNM1(1) != BNM2(1);
  for (int I = 32; I >= 2; --I)
    BNM3(I) = false;

  for (int I = 32; I >= 2; --I) {
    BitWord TM;
    bool dropped = false;
    if (BNM2(I)) {
      for (int J = I; J >= 1; --J)
        TM(J) = BNM1(J + 32 - I);
      // TM(1) is never added, so its bit is lost along with the ones not copied at all.
      for (int J = 2; J <= 33 - I; ++J)
        dropped = dropped || BNM1(J);
    }
    const CarryWord CO = rippleAdd(TM, BNM3, BNM3);
    const bool overflowed = CO(1) || dropped;
    watch.multiplyStep(I, TM, CO, BNM3, overflowed);
    if (overflowed) ++result.overflowSteps;
  }
  return result;
}

}  // namespace quern
