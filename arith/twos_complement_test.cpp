#include "arith/twos_complement.h"

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "arith/conversion.h"
#include "testing/reference.h"
#include "testing/word_text.h"

namespace quern {
namespace {

namespace ref = reference;

BitWord twosOf(std::int32_t value) {
  return toTwosComplement(CONVERTTO32INTBITWORD(value));
}

struct PairCase {
  std::int32_t first;
  std::int32_t second;
};

// The pairs a learner meets first, and those where the two machines part: a wrap, the lowest
// integer (negative zero here), and a product far past the word.
constexpr PairCase kPairs[] = {
    {0, -1},
    {-1, 1},
    {1, 0},
    {5, 3},
    {-7, 12},
    {2147483647, 1},
    {-2147483647 - 1, 5},
    {-2147483647 - 1, -1},
    {16777217, 0},
    {16777219, 0},
    {2147483647, 2147483647},
    {-2147483647 - 1, -2147483647 - 1},
    {65536, -32768},
    {-65536, -32768},
    {0, -2147483647 - 1},
};

TEST(TwosComplement, WordsSumsDifferencesAndProductsWrapAsTheProcessorsDo) {
  for (const auto& [a, b] : kPairs) {
    SCOPED_TRACE(testing::Message() << a << " and " << b);
    const BitWord x = twosOf(a);
    const BitWord y = twosOf(b);
    EXPECT_EQ(ref::bitsOf(x), ref::twosBits(a)) << wordText(x);
    EXPECT_EQ(twosValue(x), a);
    const std::int64_t sum = std::int64_t{a} + b;
    const std::int64_t difference = std::int64_t{a} - b;
    const std::int64_t product = std::int64_t{a} * b;
    const TwosSum added = addTwos(x, y);
    EXPECT_EQ(ref::bitsOf(added.word), ref::twosBits(sum)) << wordText(added.word);
    EXPECT_EQ(added.overflowed(), !ref::fitsWord(sum));
    const TwosSum subtracted = subtractTwos(x, y);
    EXPECT_EQ(ref::bitsOf(subtracted.word), ref::twosBits(difference));
    EXPECT_EQ(subtracted.overflowed(), !ref::fitsWord(difference));
    const TwosProduct multiplied = multiplyTwos(x, y);
    EXPECT_EQ(ref::bitsOf(multiplied.word), ref::twosBits(product)) << wordText(multiplied.word);
    EXPECT_EQ(multiplied.overflowed, !ref::fitsWord(product));
  }
}

TEST(TwosComplement, ANegativeWordIsItsMagnitudeInvertedPlusOne) {
  struct WordCase {
    std::int32_t value;
    std::string_view word;
  };
  constexpr WordCase kWords[] = {
      {-7, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFT"},
      {-1, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
      {-2147483647, "TFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFT"},
      // Quern's negative zero, from the lowest integer, is that integer's word as it is.
      {-2147483647 - 1, "TFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {12, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFTTFF"},
  };
  for (const WordCase& c : kWords) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(wordText(twosOf(c.value)), c.word);
  }
}

TEST(TwosComplement, TheSumOverflowsWhenTheCarryIntoTheSignDiffersFromTheCarryOut) {
  struct CarryCase {
    std::int32_t first;
    std::int32_t second;
    bool intoSign;
    bool outOfSign;
  };
  constexpr CarryCase kCarries[] = {
      {2147483647, 1, true, false},        // two positives make a negative
      {-2147483647 - 1, -1, false, true},  // two negatives make a positive
      {-1, 1, true, true},                 // both carries: no overflow
      {-7, 12, true, true},
      {5, 3, false, false},
  };
  for (const CarryCase& c : kCarries) {
    SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
    const TwosSum sum = addTwos(twosOf(c.first), twosOf(c.second));
    EXPECT_EQ(sum.carries(1), c.intoSign);
    EXPECT_EQ(sum.carryOut, c.outOfSign);
    EXPECT_FALSE(sum.carries(32));  // a sum has no carry in
  }
  EXPECT_EQ(wordText(addTwos(twosOf(5), twosOf(3)).carries), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFTTTF");
}

}  // namespace
}  // namespace quern
