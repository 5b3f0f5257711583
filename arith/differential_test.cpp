// The word operations against references computed with native 64-bit integers and the
// processor's own float conversion, over boundary values crossed with each other and seeded
// random pairs.
#include <bit>
#include <cfenv>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "arith/word_text.h"

namespace quern {
namespace {

constexpr std::int64_t kWordLimit = std::int64_t{1} << 31;

// A word as the reference sees it: its sign flag and its magnitude.
struct SignMagnitude {
  bool negative;
  std::int64_t magnitude;
};

SignMagnitude signMagnitude(std::int32_t x) {
  if (x == INT32_MIN) return {true, 0};  // the input that becomes negative zero
  return {x < 0, x < 0 ? -std::int64_t{x} : std::int64_t{x}};
}

std::int32_t valueOf(bool negative, std::int64_t magnitude) {
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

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

void expectAddMatches(const BitWord& a, SignMagnitude x, const BitWord& b, SignMagnitude y) {
  bool sign = false;
  std::int64_t magnitude = 0;
  AddMessage message = AddMessage::None;
  if (x.negative == y.negative) {
    sign = x.negative;
    magnitude = (x.magnitude + y.magnitude) % kWordLimit;
    if (x.magnitude + y.magnitude >= kWordLimit) message = AddMessage::SumExceeds;
  } else if (x.magnitude == y.magnitude) {
    message = AddMessage::Cancel;
  } else {
    sign = x.magnitude > y.magnitude ? x.negative : y.negative;
    magnitude = x.magnitude > y.magnitude ? x.magnitude - y.magnitude : y.magnitude - x.magnitude;
  }
  const AddResult result = ADD(a, b);
  ASSERT_EQ(result.word(1), sign);
  ASSERT_EQ(BASE2TOBASE10(result.word), valueOf(sign, magnitude));
  ASSERT_EQ(result.message, message);
  // Without a message the result is the native sum.
  if (message == AddMessage::None) {
    const std::int64_t native =
        (x.negative ? -x.magnitude : x.magnitude) + (y.negative ? -y.magnitude : y.magnitude);
    ASSERT_EQ(BASE2TOBASE10(result.word), native);
  }
}

TEST(Differential, AddAndSubtract) {
  for (const auto& [a, b] : pairsToTry()) {
    SCOPED_TRACE(testing::Message() << a << " and " << b);
    const BitWord wa = CONVERTTO32INTBITWORD(a);
    BitWord wb = CONVERTTO32INTBITWORD(b);
    SignMagnitude y = signMagnitude(b);
    expectAddMatches(wa, signMagnitude(a), wb, y);
    wb(1) = !wb(1);
    y.negative = !y.negative;
    expectAddMatches(wa, signMagnitude(a), wb, y);
  }
}

TEST(Differential, Multiply) {
  for (const auto& [a, b] : pairsToTry()) {
    SCOPED_TRACE(testing::Message() << a << " x " << b);
    const SignMagnitude x = signMagnitude(a);
    const SignMagnitude y = signMagnitude(b);
    // Step by step as the shift-and-add runs: a step is out of range when its partial product
    // or the running sum reaches 2^31.
    int overflowSteps = 0;
    std::int64_t sum = 0;
    for (int k = 0; k <= 30; ++k) {
      if (((y.magnitude >> k) & 1) == 0) continue;
      const std::int64_t partial = x.magnitude << k;
      const std::int64_t next = sum + partial % kWordLimit;
      if (partial >= kWordLimit || next >= kWordLimit) ++overflowSteps;
      sum = next % kWordLimit;
    }
    const std::int64_t product = x.magnitude * y.magnitude;
    ASSERT_EQ(sum, product % kWordLimit);
    ASSERT_EQ(overflowSteps == 0, product < kWordLimit);

    const bool sign = x.negative != y.negative;
    const MultiplyResult result = MULTIPLY(CONVERTTO32INTBITWORD(a), CONVERTTO32INTBITWORD(b));
    ASSERT_EQ(result.word(1), sign);
    ASSERT_EQ(BASE2TOBASE10(result.word), valueOf(sign, product % kWordLimit));
    ASSERT_EQ(result.overflowSteps, overflowSteps);
  }
}

// The processor's conversion of the magnitude under round-toward-zero, with the word's sign.
std::uint32_t processorPattern(SignMagnitude x) {
  const int saved = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  volatile std::int32_t magnitude = static_cast<std::int32_t>(x.magnitude);
  float value = static_cast<float>(magnitude);
  std::fesetround(saved);
  if (x.negative) value = -value;
  return std::bit_cast<std::uint32_t>(value);
}

TEST(Differential, RnConversion) {
  for (const auto& [a, b] : pairsToTry()) {
    for (std::int32_t v : {a, b}) {
      SCOPED_TRACE(v);
      const BitWord pattern = RNCONVERSION(CONVERTTO32INTBITWORD(v));
      std::uint32_t bits = 0;
      for (int position = 1; position <= kWordFlags; ++position) {
        bits = (bits << 1) | (pattern(position) ? 1u : 0u);
      }
      ASSERT_EQ(bits, processorPattern(signMagnitude(v))) << wordText(pattern);
    }
  }
}

}  // namespace
}  // namespace quern
