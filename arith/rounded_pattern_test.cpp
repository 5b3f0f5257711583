#include "arith/rounded_pattern.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "arith/conversion.h"
#include "testing/reference.h"
#include "testing/word_text.h"

namespace quern {
namespace {

namespace ref = reference;

struct RoundCase {
  std::int32_t value;
  std::int64_t rounded;  // the magnitude the rounded pattern stands for
  bool roundedUp;
};

constexpr RoundCase kRounds[] = {
    {0, 0, false},
    {-2147483647 - 1, 0, false},  // negative zero keeps its sign
    {5, 5, false},
    {16777216, 16777216, false},
    {16777217, 16777216, false},  // a tie, to the even one below
    {16777219, 16777220, true},   // a tie, to the even one above
    {-16777219, 16777220, true},
    {33554435, 33554436, true},      // more than half
    {33554433, 33554432, false},     // less than half
    {2147483647, 2147483648, true},  // the carry goes on into the exponent
    {-2147483647, 2147483648, true},
    {2147483520, 2147483520, false},
};

TEST(RoundedPattern, RoundsToTheNearestTiesToEvenAsTheProcessorDoes) {
  for (const RoundCase& c : kRounds) {
    SCOPED_TRACE(c.value);
    const BitWord word = CONVERTTO32INTBITWORD(c.value);
    const RoundedPattern rounded = roundToNearest(word);
    EXPECT_EQ(ref::bitsOf(rounded.pattern), ref::roundedFloatBits(ref::ofInput(c.value)))
        << wordText(rounded.pattern);
    EXPECT_EQ(patternMagnitude(rounded.pattern), c.rounded);
    EXPECT_EQ(rounded.roundedUp, c.roundedUp);
    // Without rounding up, the pattern is Quern's own truncated one.
    if (!c.roundedUp) {
      EXPECT_EQ(wordText(rounded.pattern), wordText(RNCONVERSION(word)));
    }
  }
}

TEST(RoundedPattern, TheTruncatedPatternsMagnitude) {
  EXPECT_EQ(patternMagnitude(RNCONVERSION(CONVERTTO32INTBITWORD(2147483647))), 2147483520);
  EXPECT_EQ(patternMagnitude(RNCONVERSION(CONVERTTO32INTBITWORD(16777219))), 16777218);
  EXPECT_EQ(patternMagnitude(RNCONVERSION(CONVERTTO32INTBITWORD(-12))), 12);
  EXPECT_EQ(patternMagnitude(RNCONVERSION(CONVERTTO32INTBITWORD(1))), 1);
}

}  // namespace
}  // namespace quern
