// The word operations against references computed with native 64-bit integers (the float
// pattern too, truncated on integers: see testing/reference.h), over boundary values crossed
// with each other and seeded random pairs.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "arith/rounded_pattern.h"
#include "arith/twos_complement.h"
#include "testing/reference.h"
#include "testing/word_text.h"

namespace quern {
namespace {

namespace ref = reference;

std::vector<std::int32_t> boundaryValues() {
  std::vector<std::int32_t> values = {0, 1, -1, 2147483647, -2147483647, INT32_MIN};
  for (int k = 1; k <= 30; ++k) {
    const std::int64_t p = std::int64_t{1} << k;
    for (std::int64_t v : {p - 1, p, p + 1}) {
      values.push_back(static_cast<std::int32_t>(v));
      values.push_back(static_cast<std::int32_t>(-v));
    }
  }
  return values;
}

std::vector<std::pair<std::int32_t, std::int32_t>> pairsToTry() {
  const std::vector<std::int32_t> values = boundaryValues();
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (std::int32_t a : values)
    for (std::int32_t b : values)
      pairs.emplace_back(a, b);
  std::mt19937 random(20261212);
  std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 5000; ++i)
    pairs.emplace_back(any(random), any(random));
  // Small magnitudes make cancellation and narrow complements likely.
  std::uniform_int_distribution<std::int32_t> small(-300, 300);
  for (int i = 0; i < 2000; ++i)
    pairs.emplace_back(small(random), small(random));
  return pairs;
}

void expectSum(const BitWord& a, const BitWord& b, ref::SignMagnitude x, ref::SignMagnitude y) {
  const ref::Sum expected = ref::add(x, y);
  const AddResult result = ADD(a, b);
  ASSERT_EQ(result.word(1), expected.word.negative) << wordText(result.word);
  ASSERT_EQ(BASE2TOBASE10(result.word), expected.word.value()) << wordText(result.word);
  ASSERT_EQ(result.message, expected.message);
  // Without a message the result is the native sum itself.
  if (expected.message == AddMessage::None) {
    ASSERT_EQ(BASE2TOBASE10(result.word), x.value() + y.value());
  }
}

TEST(Differential, AddAndSubtract) {
  for (const auto& [a, b] : pairsToTry()) {
    SCOPED_TRACE(testing::Message() << a << " and " << b);
    const BitWord wa = CONVERTTO32INTBITWORD(a);
    BitWord wb = CONVERTTO32INTBITWORD(b);
    expectSum(wa, wb, ref::ofInput(a), ref::ofInput(b));
    wb(1) = !wb(1);
    expectSum(wa, wb, ref::ofInput(a), ref::ofInput(b).inverted());
  }
}

TEST(Differential, Multiply) {
  for (const auto& [a, b] : pairsToTry()) {
    SCOPED_TRACE(testing::Message() << a << " x " << b);
    const ref::SignMagnitude x = ref::ofInput(a);
    const ref::SignMagnitude y = ref::ofInput(b);
    const ref::Product expected = ref::multiply(x, y);
    // The step-by-step reference agrees with the plain product.
    const std::int64_t product = x.magnitude * y.magnitude;
    ASSERT_EQ(expected.word.magnitude, product % ref::kWordLimit);
    ASSERT_EQ(expected.overflowSteps == 0, product < ref::kWordLimit);

    const MultiplyResult result = MULTIPLY(CONVERTTO32INTBITWORD(a), CONVERTTO32INTBITWORD(b));
    ASSERT_EQ(result.word(1), expected.word.negative);
    ASSERT_EQ(BASE2TOBASE10(result.word), expected.word.value());
    ASSERT_EQ(result.overflowSteps, expected.overflowSteps);
  }
}

TEST(Differential, RnConversion) {
  for (const auto& [a, b] : pairsToTry()) {
    for (std::int32_t v : {a, b}) {
      SCOPED_TRACE(v);
      const BitWord pattern = RNCONVERSION(CONVERTTO32INTBITWORD(v));
      ASSERT_EQ(ref::bitsOf(pattern), ref::floatBits(ref::ofInput(v))) << wordText(pattern);
    }
  }
}

// Today's processors: two's complement words that wrap, and patterns rounded to the nearest.
TEST(Differential, TwosComplementAndRounding) {
  for (const auto& [a, b] : pairsToTry()) {
    SCOPED_TRACE(testing::Message() << a << " and " << b);
    const BitWord x = toTwosComplement(CONVERTTO32INTBITWORD(a));
    const BitWord y = toTwosComplement(CONVERTTO32INTBITWORD(b));
    ASSERT_EQ(ref::bitsOf(x), ref::twosBits(a));
    const std::int64_t sum = std::int64_t{a} + b;
    const std::int64_t difference = std::int64_t{a} - b;
    const std::int64_t product = std::int64_t{a} * b;
    const TwosSum added = addTwos(x, y);
    ASSERT_EQ(ref::bitsOf(added.word), ref::twosBits(sum));
    ASSERT_EQ(added.overflowed(), !ref::fitsWord(sum));
    const TwosSum subtracted = subtractTwos(x, y);
    ASSERT_EQ(ref::bitsOf(subtracted.word), ref::twosBits(difference));
    ASSERT_EQ(subtracted.overflowed(), !ref::fitsWord(difference));
    const TwosProduct multiplied = multiplyTwos(x, y);
    ASSERT_EQ(ref::bitsOf(multiplied.word), ref::twosBits(product));
    ASSERT_EQ(multiplied.overflowed, !ref::fitsWord(product));
    ASSERT_EQ(ref::bitsOf(roundToNearest(CONVERTTO32INTBITWORD(a)).pattern),
              ref::roundedFloatBits(ref::ofInput(a)));
  }
}

}  // namespace
}  // namespace quern
