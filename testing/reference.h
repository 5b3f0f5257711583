#pragma once

// Reference results for the word operations, computed with native 64-bit integers: what the
// unit tests, the end-to-end tests and the fuzzers hold the flag logic to.

#include <bit>
#include <cstdint>
#include <limits>

#include "arith/add.h"
#include "arith/bit_word.h"

namespace quern::reference {

inline constexpr std::int64_t kWordLimit = std::int64_t{1} << 31;

// A word as the references see it: its sign flag and its magnitude.
struct SignMagnitude {
  bool negative = false;
  std::int64_t magnitude = 0;

  std::int64_t value() const { return negative ? -magnitude : magnitude; }
  SignMagnitude inverted() const { return {!negative, magnitude}; }
};

// The word an input integer becomes: the lowest integer becomes negative zero.
inline SignMagnitude ofInput(std::int32_t x) {
  if (x == std::numeric_limits<std::int32_t>::min()) return {true, 0};
  return {x < 0, x < 0 ? -std::int64_t{x} : std::int64_t{x}};
}

struct Sum {
  SignMagnitude word;
  AddMessage message = AddMessage::None;
};

inline Sum add(SignMagnitude x, SignMagnitude y) {
  if (x.negative == y.negative) {
    const std::int64_t total = x.magnitude + y.magnitude;
    return {{x.negative, total % kWordLimit},
            total >= kWordLimit ? AddMessage::SumExceeds : AddMessage::None};
  }
  if (x.magnitude == y.magnitude) return {{false, 0}, AddMessage::Cancel};
  const SignMagnitude& larger = x.magnitude > y.magnitude ? x : y;
  const SignMagnitude& smaller = x.magnitude > y.magnitude ? y : x;
  return {{larger.negative, larger.magnitude - smaller.magnitude}, AddMessage::None};
}

struct Product {
  SignMagnitude word;
  int overflowSteps = 0;
};

// Step by step as shift-and-add runs: a step is out of range when its partial product or the
// running sum reaches 2^31.
inline Product multiply(SignMagnitude x, SignMagnitude y) {
  Product product;
  std::int64_t sum = 0;
  for (int k = 0; k <= 30; ++k) {
    if (((y.magnitude >> k) & 1) == 0) continue;
    const std::int64_t partial = x.magnitude << k;
    const std::int64_t next = sum + partial % kWordLimit;
    if (partial >= kWordLimit || next >= kWordLimit) ++product.overflowSteps;
    sum = next % kWordLimit;
  }
  product.word = {x.negative != y.negative, sum};
  return product;
}

// The single-precision pattern of the value, truncated toward zero, worked out on integers:
// the sign, the exponent 127 + e where 2^e is the magnitude's leading one, and the 23 bits
// after that one, the rest dropped. No floating-point environment is involved.
inline std::uint32_t floatBits(SignMagnitude x) {
  const std::uint32_t sign = x.negative ? 0x80000000u : 0u;
  const auto magnitude = static_cast<std::uint64_t>(x.magnitude);
  if (magnitude == 0) return sign;
  const int e = static_cast<int>(std::bit_width(magnitude)) - 1;
  const std::uint64_t aligned = e <= 23 ? magnitude << (23 - e) : magnitude >> (e - 23);
  const auto fraction = static_cast<std::uint32_t>(aligned & 0x7fffffu);
  return sign | (static_cast<std::uint32_t>(127 + e) << 23) | fraction;
}

// The pattern the processor's own conversion gives the magnitude, which rounds to the nearest,
// ties to even, with the word's sign.
inline std::uint32_t roundedFloatBits(SignMagnitude x) {
  const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(x.magnitude));
  return (x.negative ? 0x80000000u : 0u) | bits;
}

// A value as today's processors keep it: its low 32 bits, two's complement.
inline std::uint32_t twosBits(std::int64_t value) {
  return static_cast<std::uint32_t>(value);
}

inline bool fitsWord(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

inline std::uint32_t bitsOf(const BitWord& word) {
  std::uint32_t bits = 0;
  for (int position = 1; position <= kWordFlags; ++position) {
    bits = (bits << 1) | (word(position) ? 1u : 0u);
  }
  return bits;
}

inline SignMagnitude ofWord(const BitWord& word) {
  return {word(1), static_cast<std::int64_t>(bitsOf(word) & 0x7fffffffu)};
}

}  // namespace quern::reference
