#pragma once

#include <cstdint>
#include <limits>

#include "arith/bit_word.h"

namespace quern {

// Turns X into its word. -2147483648 has no 31-bit magnitude and becomes negative zero.
constexpr BitWord CONVERTTO32INTBITWORD(std::int32_t X) {
  BitWord word;
  word(1) = X < 0;
  if (X == std::numeric_limits<std::int32_t>::min()) return word;
  std::int32_t XX = X < 0 ? -X : X;
  for (int I = 30; I >= 0; --I) {
    const std::int32_t weight = std::int32_t{1} << I;
    word(32 - I) = XX / weight > 0;
    XX %= weight;
  }
  return word;
}

// The decimal value of a word; negative zero gives 0. A 31-bit magnitude always fits.
constexpr std::int32_t BASE2TOBASE10(const BitWord& Q) {
  const std::int32_t S = Q(1) ? -1 : 1;
  std::int32_t sum = 0;
  for (int I = 2; I <= 32; ++I) {
    sum += Q(I) ? S * (std::int32_t{1} << (32 - I)) : 0;
  }
  return sum;
}

}  // namespace quern
