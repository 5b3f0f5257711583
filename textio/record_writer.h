#pragma once

// Record layout, the same on both destinations:
//   text of n characters   n columns, exactly as given
//   flag                   2 columns, a blank then T or F
//   flag word              32 flags, position 1 (the sign) first: 64 columns
//   integer                12 columns, right-justified, "-" before the digits when negative
// Items are concatenated with nothing between them. An item that would take a record past 80
// columns starts a new record, unless the record is still too short to end (see kMinToEnd).

#include <cstdint>
#include <string_view>

#include "arith/bit_word.h"
#include "textio/status.h"
#include "textio/text.h"

namespace quern {

// Lays out records; a destination says where the bytes go and where its line breaks stand.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;

  [[nodiscard]] Status beginRecord();
  [[nodiscard]] Status putText(Text text);
  [[nodiscard]] Status putFlagWord(const BitWord& word);
  [[nodiscard]] Status putInteger(std::int32_t value);
  // Ends the open record. After a failed operation of a record the caller adds nothing more to
  // it and does not end it: what is buffered is written out when the destination is closed.
  [[nodiscard]] Status endRecord();

 protected:
  // minToEnd: the fewest columns a record must hold before an item may push the rest onto a
  // new record.
  explicit RecordWriter(int minToEnd) : minToEnd_(minToEnd) {}

  virtual Status startLine() = 0;
  virtual Status append(std::string_view bytes) = 0;
  virtual Status finishLine() = 0;

  // The destination's unit as a failure names it, at the current record and column.
  virtual FailingUnit unit() const = 0;
  Status failure(ErrorNumber number) const { return Status(number, unit()); }

  long recordNumber() const { return records_; }
  long columns() const { return columns_; }

 private:
  Status place(std::string_view item);

  int minToEnd_;
  int columns_ = 0;
  long records_ = 0;
};

}  // namespace quern
