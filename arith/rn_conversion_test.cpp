#include "arith/rn_conversion.h"

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "arith/conversion.h"
#include "testing/word_text.h"

namespace quern {
namespace {

struct PatternCase {
  std::int32_t value;
  std::string_view pattern;
};

constexpr PatternCase kPatterns[] = {
    {0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {-2147483647 - 1, "TFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},  // negative zero keeps its sign
    {1, "FFTTTTTTTFFFFFFFFFFFFFFFFFFFFFFF"},
    {-2, "TTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {5, "FTFFFFFFTFTFFFFFFFFFFFFFFFFFFFFF"},
    {8, "FTFFFFFTFFFFFFFFFFFFFFFFFFFFFFFF"},
    {2147483647, "FTFFTTTFTTTTTTTTTTTTTTTTTTTTTTTT"},  // truncated, not rounded up to 2^31
    {16777217, "FTFFTFTTTFFFFFFFFFFFFFFFFFFFFFFF"},    // the final one is dropped
};

TEST(RnConversion, Patterns) {
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(wordText(RNCONVERSION(CONVERTTO32INTBITWORD(c.value))), c.pattern);
  }
}

}  // namespace
}  // namespace quern
