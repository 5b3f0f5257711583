#pragma once

#include "os/os.h"
#include "textio/console_input.h"
#include "textio/console_output.h"
#include "textio/record_writer.h"
#include "textio/report_file.h"

namespace quern {

enum class Destination { Console, Report };

// The console and the report file of one run. Records go to either through the same
// operations: beginRecord, putText, putFlagWord, putInteger, endRecord.
struct TextLayer {
  explicit TextLayer(Os& os) : console(os), input(os), report(os) {}

  RecordWriter& to(Destination where) {
    if (where == Destination::Console) return console;
    return report;
  }

  ConsoleOutput console;
  ConsoleInput input;
  ReportFile report;
};

}  // namespace quern
