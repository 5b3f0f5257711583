#pragma once

#include "arith/bit_word.h"

namespace quern {

// One full adder: the sum flag of x, y and the carry in goes to *sum; returns the carry out.
constexpr bool fullAdd(bool x, bool y, bool carry, bool& sum) {
  const bool TEMP1 = x && y;
  const bool TEMP2 = (x || y) && !TEMP1;
  const bool TEMP3 = carry && TEMP2;
  sum = (carry || TEMP2) && !TEMP3;
  return TEMP1 || TEMP3;
}

// Adds the magnitudes of X and Y into positions 2..32 of Z, one full adder per position from
// the least significant up. Position 1 of Z is left alone; the returned carry word holds at
// position 1 the carry out of the magnitude. Z may be X or Y.
constexpr CarryWord rippleAdd(const BitWord& X, const BitWord& Y, BitWord& Z) {
  CarryWord CO;
  for (int K = 32; K >= 2; --K)
    CO(K - 1) = fullAdd(X(K), Y(K), CO(K), Z(K));
  return CO;
}

}  // namespace quern
