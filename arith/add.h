#pragma once

#include "arith/bit_word.h"
#include "arith/ripple_adder.h"
#include "arith/steps.h"

namespace quern {

// What ADD has to tell the user about its result; the caller prints it before the result.
enum class AddMessage {
  None,
  SumExceeds,  // equal signs and a carry out of the magnitude: console, then report file
  Cancel,      // opposite signs and equal magnitudes: console only
};

struct AddResult {
  BitWord word;
  AddMessage message = AddMessage::None;
};

// Adds two words. Equal signs: a ripple add of the magnitudes, kept modulo 2^31 when it
// overflows. Opposite signs: the smaller magnitude is complemented over the width of the larger
// and added, and the excess bit dropped, giving the exact difference with the larger one's sign.
// Each step is told to watch as it is made.
template <typename Watch = Unwatched>
constexpr AddResult ADD(const BitWord& BINARY1, const BitWord& BINARY2, Watch&& watch = Watch()) {
  AddResult result;
  BitWord& B3 = result.word;
  BitWord B1 = BINARY1;
  BitWord B2 = BINARY2;

  if (B1(1) == B2(1)) {
    watch.addPath(AddPath::Equal);
    B3(1) = B1(1);
    const CarryWord CO = rippleAdd(B1, B2, B3);
    watch.addAdded(CO, B3);
    if (CO(1)) result.message = AddMessage::SumExceeds;
    return result;
  }

  int M = 2;
  while (M <= 32 && B1(M) == B2(M))
    ++M;
  if (M > 32) {
    watch.addPath(AddPath::Cancel);
    result.message = AddMessage::Cancel;
    return result;  // positive zero
  }
  watch.addPath(AddPath::Opposite);
  watch.addLarger(M);

  const BitWord& L = B1(M) ? B1 : B2;
  B3(1) = L(1);
  BitWord& S = B1(1) == B3(1) ? B2 : B1;

  int P = 2;
  while (P <= 32 && !L(P))  // L is non-zero: it stops at L's leading one
    ++P;
  for (int I = P; I <= 32; ++I)
    S(I) = !S(I);
  watch.addComplemented(P, S);

  // Two's complement: add one at the first false position from the bottom.
  M = 32;
  while (M >= 2 && S(M))
    --M;
  if (M >= 2) {
    S(M) = true;
    for (int J = M + 1; J <= 32; ++J)
      S(J) = false;
  } else {
    // All true happens only for P = 2 and a smaller magnitude of 0: the one carries out of the
    // word as the excess bit of weight 2^31, and S is 0.
    for (int J = 2; J <= 32; ++J)
      S(J) = false;
  }
  watch.addIncremented(S);

  const CarryWord CO = rippleAdd(B1, B2, B3);
  watch.addAdded(CO, B3);

  // The complement contributed a bit of weight 2^(33 - P). For P = 2 that is 2^31, which has no
  // position and already left through the carry; otherwise it is the first true position.
  if (P > 2) {
    int I = 2;
    while (I <= 32 && !B3(I))  // the sum holds that bit: it stops there
      ++I;
    if (I <= 32) B3(I) = false;
  }
  return result;
}

}  // namespace quern
