#include "arith/steps.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "testing/steps_reference.h"

namespace quern {
namespace {

namespace ref = reference;

std::int64_t magnitudeOf(const BitWord& word) {
  return ref::bitsOf(word) & 0x7fffffff;
}

struct Pair {
  const char* name;
  ref::SignMagnitude first;
  ref::SignMagnitude second;
};

constexpr ref::SignMagnitude kNegativeZero{true, 0};
constexpr std::int64_t kMax = 2147483647;

ref::SignMagnitude of(std::int64_t value) {
  return {value < 0, value < 0 ? -value : value};
}

// Each way ADD can go, each operand the larger, and the words at the edges.
const Pair kPairs[] = {
    {"equal signs", of(5), of(3)},
    {"equal negative signs", of(-5), of(-3)},
    {"opposite, the first larger", of(5), of(-3)},
    {"opposite, the second larger", of(-3), of(5)},
    {"cancel", of(7), of(-7)},
    {"negative zero and five", kNegativeZero, of(5)},
    {"zero and negative zero cancel", of(0), kNegativeZero},
    {"the largest magnitudes", of(kMax), of(kMax)},
    {"a sum that overflows", of(kMax), of(1)},
    {"a difference with P = 2", of(1073741824), of(-1)},
    {"a difference with P = 2 and a zero", of(-2000000000), of(0)},
    {"many carries", of(1431655765), of(715827882)},
};

BitWord wordOf(ref::SignMagnitude x) {
  BitWord word = CONVERTTO32INTBITWORD(static_cast<std::int32_t>(x.magnitude));
  word(1) = x.negative;
  return word;
}

TEST(Steps, AddShowsItsPathCarriesComplementAndIncrement) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    AddWatcher watch;
    (void)ADD(wordOf(pair.first), wordOf(pair.second), watch);
    const ref::AddExpected expected = ref::addSteps(pair.first, pair.second);
    const AddSteps& steps = watch.steps;
    ASSERT_EQ(steps.path, expected.path);
    if (expected.path == AddPath::Cancel) continue;
    EXPECT_EQ(ref::bitsOf(steps.carries), expected.carries);
    EXPECT_EQ(magnitudeOf(steps.beforeDrop), expected.beforeDrop);
    if (expected.path != AddPath::Opposite) continue;
    EXPECT_EQ(steps.larger, expected.larger);
    EXPECT_EQ(steps.P, expected.P);
    EXPECT_EQ(magnitudeOf(steps.complemented), expected.complemented);
    EXPECT_EQ(magnitudeOf(steps.incremented), expected.incremented);
  }
}

TEST(Steps, MultiplyShowsEveryShiftAndAdd) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    MultiplyWatcher watch;
    (void)MULTIPLY(wordOf(pair.first), wordOf(pair.second), watch);
    const auto expected = ref::multiplySteps(pair.first, pair.second);
    ASSERT_EQ(watch.count, 31);
    for (int i = 0; i < watch.count; ++i) {
      const MultiplyStep& step = watch.steps.at(static_cast<std::size_t>(i));
      const ref::MultiplyExpected& want = expected.at(static_cast<std::size_t>(i));
      SCOPED_TRACE(step.position);
      EXPECT_EQ(step.position, want.position);
      EXPECT_EQ(magnitudeOf(step.partial), want.partial);
      EXPECT_EQ(ref::bitsOf(step.carries), want.carries);
      EXPECT_EQ(magnitudeOf(step.product), want.product);
      EXPECT_EQ(step.overflowed, want.overflowed);
    }
  }
}

TEST(Steps, TheFloatShowsItsLeadingOneAndTheBitsItDrops) {
  for (const std::int64_t magnitude :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{8}, std::int64_t{16777215},
        std::int64_t{16777217}, std::int64_t{1073741825}, kMax}) {
    SCOPED_TRACE(magnitude);
    RealWatcher watch;
    (void)RNCONVERSION(wordOf({false, magnitude}), watch);
    EXPECT_EQ(watch.leadingOne, ref::leadingPosition(magnitude));
    std::int64_t dropped = 0;
    for (int position = watch.firstDropped; position <= kWordFlags; ++position) {
      dropped = dropped * 2 + (watch.dropped.at(static_cast<std::size_t>(position)) ? 1 : 0);
    }
    EXPECT_EQ(dropped, ref::droppedBits(magnitude));
    EXPECT_EQ(kWordFlags + 1 - watch.firstDropped,
              std::max(0, 32 - ref::leadingPosition(magnitude) - 23));
  }
}

}  // namespace
}  // namespace quern
