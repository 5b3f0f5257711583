#include "arith/multiply.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "arith/conversion.h"

namespace quern {
namespace {

static_assert(BASE2TOBASE10(MULTIPLY(CONVERTTO32INTBITWORD(6), CONVERTTO32INTBITWORD(7)).word) ==
              42);

struct MultiplyCase {
  std::int32_t a;
  std::int32_t b;
  bool sign;
  std::int32_t value;
  int overflowSteps;
};

constexpr MultiplyCase kMultiplies[] = {
    {6, 7, false, 42, 0},
    {-6, 7, true, -42, 0},
    {-6, -7, false, 42, 0},
    {0, -5, true, 0, 0},  // negative zero
    {3 << 28, 3, false, 1 << 28, 1},
    {1, 2147483647, false, 2147483647, 0},
    {2147483647, 1, false, 2147483647, 0},
    {2147483647, 2147483647, false, 1, 30},
    // A partial product that loses its bits in the shift is out of range too.
    {1 << 16, 1 << 16, false, 0, 1},
    {2, 1 << 30, false, 0, 1},
    {1 << 30, 2, false, 0, 1},
    {-1 << 30, 3, true, -(1 << 30), 1},
    {46340, 46340, false, 2147395600, 0},
    {-2147483647 - 1, 12345, true, 0, 0},  // negative zero times anything is a zero magnitude
};

TEST(Multiply, Cases) {
  for (const MultiplyCase& c : kMultiplies) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
    const MultiplyResult result = MULTIPLY(CONVERTTO32INTBITWORD(c.a), CONVERTTO32INTBITWORD(c.b));
    EXPECT_EQ(result.word(1), c.sign);
    EXPECT_EQ(BASE2TOBASE10(result.word), c.value);
    EXPECT_EQ(result.overflowSteps, c.overflowSteps);
  }
}

}  // namespace
}  // namespace quern
