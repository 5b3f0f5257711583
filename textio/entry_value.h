#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quern {

// The most sign and digit characters a mantissa or an exponent may have.
inline constexpr int kMaxEntryDigits = 30;
inline constexpr int kDecimalBase = 10;
// Exponents are kept within this bound: any larger one already decides the value.
inline constexpr std::int64_t kExponentBound = 1'000'000;

// A typed value: the mantissa's digits read as one whole number, scaled by ten to the power
// (exponent - fractionDigits).
struct EntryValue {
  bool negative = false;
  std::array<char, kMaxEntryDigits> digits{};
  int digitCount = 0;
  int fractionDigits = 0;
  std::int64_t exponent = 0;  // within +-kExponentBound
};

// The value truncated toward zero, or nothing when the exact value lies outside -2147483648 to
// 2147483647. Worked out on the decimal digits, so no rounding ever moves a value across a
// bound or onto the next integer.
std::optional<std::int32_t> truncateEntryValue(const EntryValue& value);

}  // namespace quern
