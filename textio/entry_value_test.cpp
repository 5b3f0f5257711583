/*
 * Checks truncateEntryValue on values built straight from digit strings, without the scanner.
 * valueOf copies the digits in, and each ValueCase gives the sign, the digits, how many follow the
 * point, the exponent and the expected result, with nullopt for out of range. The cases pin the
 * asymmetric bounds, fractions just past a bound, exponents at kExponentBound and full 30-digit
 * mantissas.
 */
#include "textio/entry_value.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace quern {
namespace {

// A value from its mantissa's digits, how many of them follow the point, and the exponent.
EntryValue valueOf(bool negative, std::string_view digits, int fractionDigits,
                   std::int64_t exponent) {
  EntryValue value;
  value.negative = negative;
  // Each case must hold at most kMaxEntryDigits digits, the size of the array.
  for (char d : digits)
    value.digits[static_cast<std::size_t>(value.digitCount++)] = d;
  value.fractionDigits = fractionDigits;
  value.exponent = exponent;
  return value;
}

struct ValueCase {
  bool negative;
  std::string_view digits;
  int fractionDigits;
  std::int64_t exponent;
  std::optional<std::int32_t> expected;
};

// Worked example: "21474836475" with 1 fraction digit gives 10 whole digits, so the integer is
// 2147483647 with a nonzero fraction, which passes the positive bound. The same digits ending in
// 0, negative, land exactly on 2147483648 with no fraction and are allowed. Thirty nines with 29
// fraction digits leave one whole digit, 9.
constexpr ValueCase kValues[] = {
    {false, "42", 0, 0, 42},
    {false, "49", 1, 0, 4},
    {true, "49", 1, 0, -4},
    {false, "25", 1, 1, 25},
    {false, "1", 0, 3, 1000},
    {false, "2147483647", 0, 0, 2147483647},
    {false, "2147483648", 0, 0, std::nullopt},
    {true, "2147483648", 0, 0, -2147483647 - 1},
    {true, "2147483649", 0, 0, std::nullopt},
    {false, "21474836475", 1, 0, std::nullopt},  // 2147483647.5
    {true, "21474836480", 1, 0, -2147483647 - 1},
    {true, "21474836481", 1, 0, std::nullopt},
    {false, "000000000000000000000000000001", 0, 9, 1000000000},
    {false, "1", 0, 10, std::nullopt},
    {false, "1", 0, 9, 1000000000},
    {false, "0", 0, kExponentBound, 0},
    {false, "000", 2, kExponentBound, 0},
    {false, "7", 0, kExponentBound, std::nullopt},
    {true, "7", 0, -kExponentBound, 0},
    {false, "999999999999999999999999999999", 29, 0, 9},
    {false, "999999999999999999999999999999", 30, 0, 0},
    {false, "214748364799999999999999999999", 20, 0, std::nullopt},
    {false, "214748364799999999999999999999", 21, 0, 214748364},
    {true, "214748364800000000000000000000", 20, 0, -2147483647 - 1},
    {false, "214748364800000000000000000000", 20, 0, std::nullopt},
};

TEST(TruncateEntryValue, ExactDecimalValues) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(testing::Message() << (c.negative ? "-" : "") << c.digits << " point "
                                    << c.fractionDigits << " exponent " << c.exponent);
    EXPECT_EQ(truncateEntryValue(valueOf(c.negative, c.digits, c.fractionDigits, c.exponent)),
              c.expected);
  }
}

}  // namespace
}  // namespace quern
