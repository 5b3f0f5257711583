#pragma once

#include <string_view>

namespace quern {

// The numbers that identify a failed statement in the fatal report.
enum class ErrorNumber : int {
  None = 0,
  NoMemory = 80,         // a destination's buffer could not be had
  EndOfInput = 94,       // console input ended before a value
  CannotTruncate = 95,   // the report file could not be cut to length zero
  NotSeparated = 112,    // an entry's value is followed by something other than a separator
  BadEntry = 113,        // an entry without a digit, or with too many sign and digit characters
  CannotPosition = 122,  // the report file could not be positioned for writing out its buffer
  CannotClose = 123,
  ReadFailed = 124,
  WriteFailed = 125,
  ZeroRepeat = 126,  // an entry with the repeat count 0
  CannotOpen = 137,  // the report file or a console stream cannot be opened
  InUse = 160,       // the report file is held by another process
  OutOfRange = 174,  // an entry's value outside the 32-bit signed range
};

// The destination a statement failed on, as the fatal report names it. The file name refers to
// storage that lives as long as the destination does.
struct FailingUnit {
  std::string_view fileName;     // "STDIN", "STDOUT" or the report file's name
  std::string_view designation;  // "*" for the console, "1" for the report file
  long record = 0;               // the current record, counted from 1
  long position = 0;             // columns of that record taken before the failure
};

// The outcome of a statement: success, or the error number and the unit it failed on.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  explicit Status(ErrorNumber number) : number_(number) {}
  Status(ErrorNumber number, const FailingUnit& unit)
      : number_(number), unit_(unit), hasUnit_(true) {}

  bool ok() const { return number_ == ErrorNumber::None; }
  ErrorNumber number() const { return number_; }
  // The failing unit, or null when the failure has none.
  const FailingUnit* unit() const { return hasUnit_ ? &unit_ : nullptr; }

 private:
  ErrorNumber number_ = ErrorNumber::None;
  FailingUnit unit_;
  bool hasUnit_ = false;
};

}  // namespace quern
