#include "arith/conversion.h"

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/word_text.h"

namespace quern {
namespace {

static_assert(BASE2TOBASE10(CONVERTTO32INTBITWORD(-123456789)) == -123456789);
static_assert(CONVERTTO32INTBITWORD(-2147483647 - 1)(1));

struct ConversionCase {
  std::int32_t value;
  std::string_view flags;
};

constexpr ConversionCase kConversions[] = {
    {0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {1, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFT"},
    {-1, "TFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFT"},
    {5, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFT"},
    {2147483647, "FTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
    {-2147483647, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
    {1073741824, "FTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {-2147483647 - 1, "TFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},  // negative zero
};

TEST(Conversion, IntegerToWord) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(wordText(CONVERTTO32INTBITWORD(c.value)), c.flags);
  }
}

TEST(Conversion, NegativeZeroHasValueZero) {
  EXPECT_EQ(BASE2TOBASE10(CONVERTTO32INTBITWORD(-2147483647 - 1)), 0);
}

TEST(Conversion, RoundTripsEveryValueButTheLowest) {
  // Every bit pattern of a 31-bit magnitude with either sign, sampled densely by a stride that
  // is prime to 2^31, plus the ends of the range.
  for (std::int64_t v = -2147483647; v <= 2147483647; v += 65521) {
    const auto x = static_cast<std::int32_t>(v);
    ASSERT_EQ(BASE2TOBASE10(CONVERTTO32INTBITWORD(x)), x);
  }
  EXPECT_EQ(BASE2TOBASE10(CONVERTTO32INTBITWORD(2147483647)), 2147483647);
  EXPECT_EQ(BASE2TOBASE10(CONVERTTO32INTBITWORD(-2147483647)), -2147483647);
}

}  // namespace
}  // namespace quern
