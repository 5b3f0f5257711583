#include "arith/add.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "arith/conversion.h"

namespace quern {
namespace {

static_assert(BASE2TOBASE10(ADD(CONVERTTO32INTBITWORD(5), CONVERTTO32INTBITWORD(3)).word) == 8);

BitWord negativeZero() {
  BitWord word;
  word(1) = true;
  return word;
}

struct AddCase {
  const char* name;
  BitWord a;
  BitWord b;
  bool sign;
  std::int32_t value;
  AddMessage message;
};

BitWord w(std::int32_t x) {
  return CONVERTTO32INTBITWORD(x);
}

const AddCase kAdds[] = {
    {"5+3", w(5), w(3), false, 8, AddMessage::None},
    {"-5+-3", w(-5), w(-3), true, -8, AddMessage::None},
    {"max+1 wraps to zero", w(2147483647), w(1), false, 0, AddMessage::SumExceeds},
    {"-max+-2 wraps", w(-2147483647), w(-2), true, -1, AddMessage::SumExceeds},
    {"5+-3", w(5), w(-3), false, 2, AddMessage::None},
    {"3+-5", w(3), w(-5), true, -2, AddMessage::None},
    {"7+-7 cancels", w(7), w(-7), false, 0, AddMessage::Cancel},
    {"-7+7 cancels", w(-7), w(7), false, 0, AddMessage::Cancel},
    {"-0+0 cancels", negativeZero(), w(0), false, 0, AddMessage::Cancel},
    {"0+-0 cancels", w(0), negativeZero(), false, 0, AddMessage::Cancel},
    {"-0+-0 stays negative", negativeZero(), negativeZero(), true, 0, AddMessage::None},
    {"5+-0", w(5), negativeZero(), false, 5, AddMessage::None},
    {"-5+0", w(-5), w(0), true, -5, AddMessage::None},
    // The larger magnitude reaches position 2: the excess bit leaves through the carry.
    {"2000000000-0", w(2000000000), negativeZero(), false, 2000000000, AddMessage::None},
    {"-2000000000+0", w(-2000000000), w(0), true, -2000000000, AddMessage::None},
    {"2^30-1", w(1073741824), w(-1), false, 1073741823, AddMessage::None},
    {"max-1", w(2147483647), w(-1), false, 2147483646, AddMessage::None},
    {"1-max", w(1), w(-2147483647), true, -2147483646, AddMessage::None},
    {"max-(max-1)", w(2147483647), w(-2147483646), false, 1, AddMessage::None},
    {"2^30-(2^30-1)", w(1073741824), w(-1073741823), false, 1, AddMessage::None},
    {"-max+2^30", w(-2147483647), w(1073741824), true, -1073741823, AddMessage::None},
    {"max+max", w(2147483647), w(2147483647), false, 2147483646, AddMessage::SumExceeds},
};

TEST(Add, Cases) {
  for (const AddCase& c : kAdds) {
    SCOPED_TRACE(c.name);
    const AddResult result = ADD(c.a, c.b);
    EXPECT_EQ(result.word(1), c.sign);
    EXPECT_EQ(BASE2TOBASE10(result.word), c.value);
    EXPECT_EQ(result.message, c.message);
  }
}

}  // namespace
}  // namespace quern
