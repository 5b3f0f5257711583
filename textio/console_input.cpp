#include "textio/console_input.h"

#include <algorithm>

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

bool isSeparator(int c) {
  return isBlank(c) || c == ',' || c == '/' || c == LineReader::kEndOfLine ||
         c == LineReader::kEndOfInput;
}

// Takes a value one character at a time and says where it ends.
class ValueScanner {
 public:
  enum class Step { Taken, Ended, TooLong };

  Step feed(int c) {
    switch (part_) {
      case Part::Mantissa:
        return feedMantissa(c);
      case Part::ExponentStart:
        if (isSign(c)) return startExponent(c);
        [[fallthrough]];
      case Part::Exponent:
        if (!isDigit(c)) return Step::Ended;
        if (++count_ > kMaxEntryDigits) return Step::TooLong;
        part_ = Part::Exponent;
        exponent_ = std::min(exponent_ * kDecimalBase + (c - '0'), kExponentBound);
        return Step::Taken;
    }
    return Step::Ended;
  }

  bool hasDigit() const { return value_.digitCount > 0; }

  EntryValue value() const {
    EntryValue value = value_;
    value.exponent = negativeExponent_ ? -exponent_ : exponent_;
    return value;
  }

 private:
  enum class Part { Mantissa, ExponentStart, Exponent };

  Step feedMantissa(int c) {
    if (isDigit(c)) {
      if (++count_ > kMaxEntryDigits) return Step::TooLong;
      value_.digits[static_cast<std::size_t>(value_.digitCount++)] = static_cast<char>(c);
      if (point_) ++value_.fractionDigits;
      lastWasDigit_ = true;
      return Step::Taken;
    }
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
    if (isExponentLetter(c) && hasDigit()) {
      part_ = Part::ExponentStart;
      count_ = 0;
      return Step::Taken;
    }
    if (isSign(c) && lastWasDigit_) return startExponent(c);
    return Step::Ended;
  }

  Step startExponent(int sign) {
    part_ = Part::Exponent;
    count_ = 1;
    negativeExponent_ = sign == '-';
    return Step::Taken;
  }

  Part part_ = Part::Mantissa;
  EntryValue value_;
  int count_ = 0;  // sign and digit characters of the current part
  bool point_ = false;
  bool lastWasDigit_ = false;
  bool negativeExponent_ = false;
  std::int64_t exponent_ = 0;
};

}  // namespace

Status ConsoleInput::failure(ErrorNumber number) const {
  return Status(number, FailingUnit{"STDIN", "*", reader_.line(), reader_.column() + 1});
}

void ConsoleInput::discardLine() {
  for (;;) {
    const int c = reader_.peek();
    if (c == LineReader::kEndOfInput || c == LineReader::kReadFailed) return;
    reader_.advance();
    if (c == LineReader::kEndOfLine) return;
  }
}

// One left-to-right pass over the entry, in the order its failures must be found.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Status ConsoleInput::readInteger(std::int32_t* target) {
  if (!checked_) {
    if (!os_.isOpen(Stream::Input)) return failure(ErrorNumber::CannotOpen);
    checked_ = true;
  }

  int c = reader_.peek();
  while (isBlank(c) || c == LineReader::kEndOfLine) {
    reader_.advance();
    c = reader_.peek();
  }
  if (c == LineReader::kEndOfInput) return failure(ErrorNumber::EndOfInput);
  if (c == LineReader::kReadFailed) return failure(ErrorNumber::ReadFailed);
  if (c == ',' || c == '/') {
    discardLine();
    return Status();
  }

  ValueScanner scanner;
  if (isDigit(c)) {
    // Perhaps a repeat count: digits followed by "*".
    std::array<char, kMaxEntryDigits> run{};
    int length = 0;
    bool zero = true;
    for (; isDigit(c); c = reader_.peek()) {
      if (length == kMaxEntryDigits) return failure(ErrorNumber::BadEntry);
      run[static_cast<std::size_t>(length++)] = static_cast<char>(c);
      zero = zero && c == '0';
      reader_.advance();
    }
    if (c == '*') {
      reader_.advance();
      if (zero) return failure(ErrorNumber::ZeroRepeat);
      c = reader_.peek();
      if (isSeparator(c)) {
        discardLine();
        return Status();
      }
    } else {
      // Not a repeat count after all: the digits begin the value.
      for (int i = 0; i < length; ++i) {
        (void)scanner.feed(run[static_cast<std::size_t>(i)]);  // at most 30 digits: all taken
      }
    }
  }

  for (;; reader_.advance()) {
    c = reader_.peek();
    if (c == LineReader::kReadFailed) return failure(ErrorNumber::ReadFailed);
    const ValueScanner::Step step = scanner.feed(c);
    if (step == ValueScanner::Step::TooLong) return failure(ErrorNumber::BadEntry);
    if (step == ValueScanner::Step::Ended) break;
  }
  if (!scanner.hasDigit()) return failure(ErrorNumber::BadEntry);
  const std::optional<std::int32_t> value = truncateEntryValue(scanner.value());
  if (!value) return failure(ErrorNumber::OutOfRange);
  if (!isSeparator(c)) return failure(ErrorNumber::NotSeparated);
  *target = *value;
  discardLine();
  return Status();
}

}  // namespace quern
