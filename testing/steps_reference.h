#pragma once

// The steps the word's operations show, worked out with native integers: what the recorded
// steps are held to. Magnitudes are 31-bit numbers; a word's position K weighs 2^(32 - K).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "testing/reference.h"

namespace quern::reference {

// The position of a magnitude's leading one, 33 for zero.
inline int leadingPosition(std::int64_t magnitude) {
  if (magnitude == 0) return 33;
  return 33 - static_cast<int>(std::bit_width(static_cast<std::uint64_t>(magnitude)));
}

// The magnitude of the flags at positions 2..32.
inline std::int64_t field(std::int64_t magnitude) {
  return magnitude % kWordLimit;
}

// The carries of adding two magnitudes with the ripple adder, as flags: position K - 1 holds the
// carry out of position K, position 1 the carry out of the word, position 32 none.
inline std::int64_t carriesOfAdding(std::int64_t x, std::int64_t y) {
  std::int64_t carries = 0;
  for (int K = 32; K >= 2; --K) {
    const std::int64_t below = std::int64_t{1} << (33 - K);  // the weights of positions K..32
    if ((x % below) + (y % below) >= below) carries |= std::int64_t{1} << (33 - K);
  }
  return carries;  // bit 31 is position 1
}

struct AddExpected {
  AddPath path = AddPath::Equal;
  int larger = 0;
  int P = 0;
  std::int64_t complemented = 0;
  std::int64_t incremented = 0;
  std::int64_t carries = 0;  // position 1 as bit 31
  std::int64_t beforeDrop = 0;
};

inline AddExpected addSteps(SignMagnitude x, SignMagnitude y) {
  AddExpected expected;
  if (x.negative == y.negative) {
    expected.carries = carriesOfAdding(x.magnitude, y.magnitude);
    expected.beforeDrop = field(x.magnitude + y.magnitude);
    return expected;
  }
  if (x.magnitude == y.magnitude) {
    expected.path = AddPath::Cancel;
    return expected;
  }
  expected.path = AddPath::Opposite;
  expected.larger = leadingPosition(x.magnitude ^ y.magnitude);
  const std::int64_t larger = std::max(x.magnitude, y.magnitude);
  const std::int64_t smaller = std::min(x.magnitude, y.magnitude);
  expected.P = leadingPosition(larger);
  const std::int64_t width = std::int64_t{1} << (33 - expected.P);  // positions P..32
  expected.complemented = smaller ^ (width - 1);
  expected.incremented = field(expected.complemented + 1);
  // The adder sees the operands in the order they came, the smaller one complemented.
  const std::int64_t first = x.magnitude == smaller ? expected.incremented : x.magnitude;
  const std::int64_t second = y.magnitude == smaller ? expected.incremented : y.magnitude;
  expected.carries = carriesOfAdding(first, second);
  expected.beforeDrop = field(first + second);
  return expected;
}

struct MultiplyExpected {
  int position = 0;
  std::int64_t partial = 0;
  std::int64_t carries = 0;
  std::int64_t product = 0;
  bool overflowed = false;  // the shift or the sum left the word
};

inline std::vector<MultiplyExpected> multiplySteps(SignMagnitude x, SignMagnitude y) {
  std::vector<MultiplyExpected> steps;
  std::int64_t product = 0;
  for (int I = 32; I >= 2; --I) {
    const bool flag = ((y.magnitude >> (32 - I)) & 1) != 0;
    const std::int64_t partial = flag ? field(x.magnitude << (32 - I)) : 0;
    const std::int64_t carries = carriesOfAdding(partial, product);
    const bool overflowed =
        flag && ((x.magnitude << (32 - I)) >= kWordLimit || partial + product >= kWordLimit);
    product = field(partial + product);
    steps.push_back({I, partial, carries, product, overflowed});
  }
  return steps;
}

// The bits a float's 23 fraction flags cannot keep: the magnitude's bits more than 23 places
// below its leading one, as a number.
inline std::int64_t droppedBits(std::int64_t magnitude) {
  const int below = 32 - leadingPosition(magnitude);  // bits after the leading one
  return below > 23 ? magnitude % (std::int64_t{1} << (below - 23)) : 0;
}

}  // namespace quern::reference
