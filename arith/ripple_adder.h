#pragma once

#include "arith/bit_word.h"

namespace quern {

// Adds the magnitudes of X and Y into positions 2..32 of Z, one full adder per position from
// the least significant up. Position 1 of Z is left alone; the returned carry word holds at
// position 1 the carry out of the magnitude. Z may be X or Y.
constexpr CarryWord rippleAdd(const BitWord& X, const BitWord& Y, BitWord& Z) {
  CarryWord CO;
  for (int K = 32; K >= 2; --K) {
    const bool x = X(K);
    const bool y = Y(K);
    const bool carry = CO(K);
    const bool TEMP1 = x && y;
    const bool TEMP2 = (x || y) && !TEMP1;
    const bool TEMP3 = carry && TEMP2;
    Z(K) = (carry || TEMP2) && !TEMP3;
    CO(K - 1) = TEMP1 || TEMP3;
  }
  return CO;
}

}  // namespace quern
