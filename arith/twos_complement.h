#pragma once

// The word as today's processors keep integers: 32 flags of two's complement, position 1 of
// weight -2^31, positions 2..32 of weight 2^30 down to 2^0. Sums, differences and products
// wrap modulo 2^32, as those processors' do. Made by the same full adder as ADD; nothing here
// is used by the program's own run.

#include <cstdint>
#include <limits>

#include "arith/bit_word.h"
#include "arith/ripple_adder.h"

namespace quern {

// An add over all 32 positions. carries(K) holds the carry into position K (carries(32) the
// carry in), so carries(1) is the carry into the sign; carryOut is the carry out of it.
struct TwosSum {
  BitWord word;
  CarryWord carries;
  bool carryOut = false;
  // The sum does not fit: the carry into the sign differs from the carry out of it.
  constexpr bool overflowed() const { return carries(1) != carryOut; }
};

constexpr TwosSum addTwos(const BitWord& X, const BitWord& Y, bool carryIn = false) {
  TwosSum sum;
  sum.carries(32) = carryIn;
  for (int K = 32; K >= 2; --K)
    sum.carries(K - 1) = fullAdd(X(K), Y(K), sum.carries(K), sum.word(K));
  sum.carryOut = fullAdd(X(1), Y(1), sum.carries(1), sum.word(1));
  return sum;
}

constexpr BitWord invertedWord(const BitWord& X) {
  BitWord inverted;
  for (int K = 1; K <= 32; ++K)
    inverted(K) = !X(K);
  return inverted;
}

// X - Y as the sum of X and Y inverted, plus 1 carried into position 32.
constexpr TwosSum subtractTwos(const BitWord& X, const BitWord& Y) {
  return addTwos(X, invertedWord(Y), true);
}

// An input's word in two's complement. A positive word stays as it is; a negative one is its
// magnitude, sign flag F, inverted and plus 1. Negative zero, which only -2147483648 becomes,
// is already that number's two's complement word: T and 31 F.
constexpr BitWord toTwosComplement(const BitWord& word) {
  bool zero = true;
  for (int K = 2; K <= 32; ++K)
    zero = zero && !word(K);
  if (!word(1) || zero) return word;
  BitWord magnitude = word;
  magnitude(1) = false;
  return addTwos(invertedWord(magnitude), BitWord{}, true).word;
}

// The value a two's complement word stands for.
constexpr std::int32_t twosValue(const BitWord& word) {
  std::int32_t value = word(1) ? std::numeric_limits<std::int32_t>::min() : 0;
  for (int K = 2; K <= 32; ++K)
    value += word(K) ? std::int32_t{1} << (32 - K) : 0;
  return value;
}

struct TwosProduct {
  BitWord word;             // the low 32 flags of the product
  bool overflowed = false;  // the whole product needs more than the word
};

// Shift-and-add over both words sign-extended to 64 flags, keeping the low 64: the whole
// product, exact, since two words' product needs at most 63. The word keeps its low 32 flags;
// the product fits when the 32 flags above them are all like its sign flag.
constexpr TwosProduct multiplyTwos(const BitWord& X, const BitWord& Y) {
  // Flag F of the 64, counted 1 to 64 from the top: a word sign-extended has its sign above.
  const auto wide = [](const BitWord& word, int F) { return word(F <= kWordFlags ? 1 : F - 32); };
  BitWord high;
  TwosProduct result;
  BitWord& low = result.word;
  for (int M = 64; M >= 1; --M) {
    if (!wide(Y, M)) continue;
    const int shift = 64 - M;  // the multiplier's flag weighs 2^shift
    bool carry = false;
    for (int F = 64; F >= 1; --F) {
      const bool partial = F <= 64 - shift && wide(X, F + shift);
      bool& flag = F <= kWordFlags ? high(F) : low(F - kWordFlags);
      carry = fullAdd(partial, flag, carry, flag);
    }
  }
  for (int K = 1; K <= kWordFlags; ++K)
    result.overflowed = result.overflowed || high(K) != low(1);
  return result;
}

}  // namespace quern
