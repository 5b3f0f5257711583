#pragma once

#include <cstdint>

#include "os/os.h"
#include "textio/line_reader.h"
#include "textio/status.h"

namespace quern {

// Standard input as the source of typed integers.
class ConsoleInput {
 public:
  explicit ConsoleInput(Os& os) : os_(os), reader_(os) {}

  // Reads one entry into *target and discards the rest of its line; blank and empty lines
  // before it are skipped. A null entry ("," or "/" or a repeat count alone) leaves *target as
  // it was. An entry is a value, optionally after a repeat count and "*": a mantissa (sign,
  // digits, point, digits) and an optional exponent (E or D in either case, or a sign right
  // after the digits), truncated toward zero. On failure returns, for the first fault met
  // from left to right: 126 a repeat count of 0, 113 no digit or more than 30 sign and digit
  // characters, 174 a value outside the 32-bit range, 112 no separator after the value, 94
  // the end of input, 124 a failed read, 137 no standard input at all.
  [[nodiscard]] Status readInteger(std::int32_t* target);

 private:
  Status failure(ErrorNumber number) const;
  void discardLine();
  // Passes blanks and empty lines: what comes next begins the entry.
  int skipToEntry();

  Os& os_;
  LineReader reader_;
  bool checked_ = false;
};

}  // namespace quern
