/*
 * Reads one typed integer from standard input. skipToEntry passes blanks and empty lines; then
 * each character is peeked and handed to ValueScanner, which tracks whether it is in a repeat
 * count, a mantissa or an exponent and gathers an EntryValue. The reader advances only past
 * characters the scanner takes, so the character that ends the entry stays unread for the
 * separator check. truncateEntryValue then turns the gathered digits into a 32-bit value, and the
 * rest of the line is discarded so the next read begins on a fresh line.
 */
#include "textio/console_input.h"

#include <algorithm>
#include <span>

#include "textio/entry_value.h"

namespace quern {
namespace {

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}
bool isSign(int c) {
  return c == '+' || c == '-';
}
bool isExponentLetter(int c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool isBlank(int c) {
  return c == ' ' || c == '\t';
}

// End of line and end of input count as separators, so a value that fills its input, such as "5"
// with no line end, is accepted.
bool isSeparator(int c) {
  return isBlank(c) || c == ',' || c == '/' || c == LineReader::kEndOfLine ||
         c == LineReader::kEndOfInput;
}

// Takes an entry one character at a time and says where its parts end: leading digits that a
// "*" makes a repeat count, then the value.
class ValueScanner {
 public:
  // Taken means the character belongs to the entry and is consumed; Ended leaves it unread for the
  // caller; RepeatCount reports a "*" that follows count digits.
  enum class Step { Taken, Ended, TooLong, RepeatCount };

  Step feed(int c) {
    switch (part_) {
      // Count digits are stored as mantissa digits from the start, and a later "*" reinterprets
      // them; any non-digit first moves to the mantissa, where it is judged again.
      case Part::Count:
        if (c == '*' && hasDigit()) return takeRepeatCount();
        if (!isDigit(c)) part_ = Part::Mantissa;
        [[fallthrough]];
      case Part::Mantissa:
        return feedMantissa(c);
      case Part::ExponentStart:
        // Without a sign the character is judged as an exponent digit; anything else ends the
        // entry, so "7E" keeps exponent 0.
        if (isSign(c)) return startExponent(c);
        [[fallthrough]];
      case Part::Exponent:
        if (!isDigit(c)) return Step::Ended;
        if (++count_ > kMaxEntryDigits) return Step::TooLong;
        part_ = Part::Exponent;
        // Clamping keeps a huge typed exponent from overflowing: in "5E999...9" the exponent stays
        // at 1,000,000, which already puts the value past any 32-bit bound.
        exponent_ = std::min(exponent_ * kDecimalBase + (c - '0'), kExponentBound);
        return Step::Taken;
    }
    return Step::Ended;
  }

  bool hasDigit() const { return value_.digitCount > 0; }
  bool repeatIsZero() const { return repeatIsZero_; }

  EntryValue value() const {
    EntryValue value = value_;
    // The exponent is gathered without its sign, and the sign is applied only here.
    value.exponent = negativeExponent_ ? -exponent_ : exponent_;
    return value;
  }

 private:
  enum class Part { Count, Mantissa, ExponentStart, Exponent };

  // The digits so far were a repeat count: the value starts afresh, and no count follows.
  Step takeRepeatCount() {
    const auto digits = std::span(value_.digits).first(static_cast<std::size_t>(value_.digitCount));
    // A count made only of zeros, such as "000*", is a zero repeat, and readInteger checks this
    // flag before it looks at anything else.
    repeatIsZero_ =
        std::all_of(digits.begin(), digits.end(), [](char digit) { return digit == '0'; });
    value_ = EntryValue();
    count_ = 0;
    lastWasDigit_ = false;
    // The scanner leaves Count for good, so a second "*" ends the entry: "3*0*5" fails with 112.
    part_ = Part::Mantissa;
    return Step::RepeatCount;
  }

  Step feedMantissa(int c) {
    if (isDigit(c)) {
      // The sign shares the 30-character limit, so "+" with 29 digits passes but "+" with 30
      // fails.
      if (++count_ > kMaxEntryDigits) return Step::TooLong;
      value_.digits[static_cast<std::size_t>(value_.digitCount++)] = static_cast<char>(c);
      if (point_) ++value_.fractionDigits;
      lastWasDigit_ = true;
      return Step::Taken;
    }
    // A sign is taken only as the mantissa's first character, before any point, so "+-5" ends
    // after "+" with no digit.
    if (isSign(c) && count_ == 0 && !point_) {
      ++count_;
      value_.negative = c == '-';
      return Step::Taken;
    }
    if (c == '.' && !point_) {
      point_ = true;
      lastWasDigit_ = false;
      return Step::Taken;
    }
    // The letter needs a digit before it, so "E5" ends at once with no digit. Resetting count_
    // gives the exponent its own 30-character limit.
    if (isExponentLetter(c) && hasDigit()) {
      part_ = Part::ExponentStart;
      count_ = 0;
      return Step::Taken;
    }
    // A sign right after a mantissa digit begins an exponent with no letter: "25-1" is 25 times
    // ten to the minus 1, which truncates to 2. After a point, as in "1.+5", lastWasDigit_ is
    // false and the entry ends.
    if (isSign(c) && lastWasDigit_) return startExponent(c);
    return Step::Ended;
  }

  Step startExponent(int sign) {
    part_ = Part::Exponent;
    // Starts at 1 because the sign is one of the exponent's 30 characters.
    count_ = 1;
    negativeExponent_ = sign == '-';
    return Step::Taken;
  }

  Part part_ = Part::Count;
  EntryValue value_;
  int count_ = 0;  // sign and digit characters of the current part
  bool point_ = false;
  bool lastWasDigit_ = false;
  bool negativeExponent_ = false;
  std::int64_t exponent_ = 0;
  bool repeatIsZero_ = false;
};

}  // namespace

Status ConsoleInput::failure(ErrorNumber number) const {
  return Status(number, FailingUnit{"STDIN", "*", reader_.line(), reader_.column() + 1});
}

// Stops without consuming at end of input or a failed read, so the next read still meets them and
// reports them.
void ConsoleInput::discardLine() {
  for (;;) {
    const int c = reader_.peek();
    if (c == LineReader::kEndOfInput || c == LineReader::kReadFailed) return;
    reader_.advance();
    if (c == LineReader::kEndOfLine) return;
  }
}

int ConsoleInput::skipToEntry() {
  int c = reader_.peek();
  while (isBlank(c) || c == LineReader::kEndOfLine) {
    reader_.advance();
    c = reader_.peek();
  }
  return c;
}

// One left-to-right pass over the entry, in the order its failures must be found.
Status ConsoleInput::readInteger(std::int32_t* target) {
  // Whether standard input exists is asked only on the first read.
  if (!checked_) {
    if (!os_.isOpen(Stream::Input)) return failure(ErrorNumber::CannotOpen);
    checked_ = true;
  }

  int c = skipToEntry();
  if (c == LineReader::kEndOfInput) return failure(ErrorNumber::EndOfInput);
  if (c == LineReader::kReadFailed) return failure(ErrorNumber::ReadFailed);
  // *target keeps its value, and the rest of the line goes with the null entry: in ",8" the 8 is
  // discarded.
  if (c == ',' || c == '/') {
    discardLine();
    return Status();
  }

  ValueScanner scanner;
  for (;; c = reader_.peek()) {
    if (c == LineReader::kReadFailed) return failure(ErrorNumber::ReadFailed);
    const ValueScanner::Step step = scanner.feed(c);
    if (step == ValueScanner::Step::Ended) break;
    if (step == ValueScanner::Step::TooLong) return failure(ErrorNumber::BadEntry);
    reader_.advance();
    if (step == ValueScanner::Step::RepeatCount) {
      if (scanner.repeatIsZero()) return failure(ErrorNumber::ZeroRepeat);
      // The null case needs the separator right after the "*": in "3* 5" the blank comes next, so
      // the 5 is discarded.
      if (isSeparator(reader_.peek())) {  // a repeat count alone: a null entry
        discardLine();
        return Status();
      }
    }
  }
  // These checks come in the order failures must be reported: no digit, then range, then
  // separator. So "9999999999x" gives 174, not 112.
  if (!scanner.hasDigit()) return failure(ErrorNumber::BadEntry);
  const std::optional<std::int32_t> value = truncateEntryValue(scanner.value());
  if (!value) return failure(ErrorNumber::OutOfRange);
  if (!isSeparator(c)) return failure(ErrorNumber::NotSeparated);
  *target = *value;
  discardLine();
  return Status();
}

}  // namespace quern
