#include "textio/entry_value.h"

namespace quern {

namespace {

constexpr int kMostWholeDigits = 10;  // of any value within the 32-bit range

}  // namespace

std::optional<std::int32_t> truncateEntryValue(const EntryValue& value) {
  int first = 0;
  while (first < value.digitCount && value.digits[static_cast<std::size_t>(first)] == '0')
    ++first;
  const int significant = value.digitCount - first;
  if (significant == 0) return 0;  // zero, whatever its exponent

  // How many of the significant digits stand before the decimal point.
  const std::int64_t whole = significant + value.exponent - value.fractionDigits;
  if (whole > kMostWholeDigits) return std::nullopt;  // at least 10^10

  std::int64_t integer = 0;
  bool fraction = false;
  for (int i = 0; i < significant; ++i) {
    const std::size_t at = static_cast<std::size_t>(first) + static_cast<std::size_t>(i);
    const int digit = value.digits[at] - '0';
    if (i < whole) {
      integer = integer * kDecimalBase + digit;
    } else if (digit != 0) {
      fraction = true;
    }
  }
  for (std::int64_t i = significant; i < whole; ++i)
    integer *= kDecimalBase;

  const std::int64_t limit = value.negative ? 2147483648 : 2147483647;
  if (integer > limit || (integer == limit && fraction)) return std::nullopt;
  return static_cast<std::int32_t>(value.negative ? -integer : integer);
}

}  // namespace quern
