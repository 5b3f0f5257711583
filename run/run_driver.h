#pragma once

#include <string>

#include "os/os.h"
#include "run/results.h"
#include "textio/status.h"

namespace quern {

// What a watched run tells the page that shows it: the statement that failed, if one did, with
// the unit it failed on, and the steps of the results, if it got that far.
struct RunRecord {
  ErrorNumber failure = ErrorNumber::None;
  std::string unit;  // "STDIN", "STDOUT" or the report file's name; empty without a unit
  long record = 0;
  long position = 0;  // for input, the column where the entry went wrong
  RunSteps steps;
};

// The whole run: the report file is replaced, two integers are asked for and read, their words
// echoed, the sum, difference and product reported, and the run ended. Returns the exit
// status: 0 after a normal run, 4 after a failed statement. Given a record, the run keeps in it
// the statement that failed and, once it gets as far as its results, every step of their
// arithmetic; the program itself watches nothing.
[[nodiscard]] int runQuern(Os& os, RunRecord* record = nullptr);

}  // namespace quern
