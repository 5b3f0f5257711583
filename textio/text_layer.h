#pragma once

#include <cstdint>
#include <string_view>

#include "arith/bit_word.h"
#include "textio/console_input.h"
#include "textio/console_output.h"
#include "textio/os.h"
#include "textio/report_file.h"
#include "textio/status.h"
#include "textio/text.h"

namespace quern {

enum class Destination { Console, Report };

// The console and the report file of one run. Each operation either succeeds or fails with an
// error number and its failing unit; once an operation of a record has failed, the caller adds
// nothing more to it.
struct TextLayer {
  explicit TextLayer(Os& os) : console(os), input(os), report(os) {}

  ConsoleOutput console;
  ConsoleInput input;
  ReportFile report;
};

inline RecordWriter& writerOf(TextLayer& text, Destination where) {
  if (where == Destination::Console) return text.console;
  return text.report;
}

[[nodiscard]] inline Status openReportFile(TextLayer& text, std::string_view name) {
  return text.report.open(name);
}
[[nodiscard]] inline Status beginRecord(TextLayer& text, Destination where) {
  return writerOf(text, where).beginRecord();
}
[[nodiscard]] inline Status putText(TextLayer& text, Destination where, Text item) {
  return writerOf(text, where).putText(item);
}
[[nodiscard]] inline Status putFlagWord(TextLayer& text, Destination where, const BitWord& word) {
  return writerOf(text, where).putFlagWord(word);
}
[[nodiscard]] inline Status putInteger(TextLayer& text, Destination where, std::int32_t value) {
  return writerOf(text, where).putInteger(value);
}
[[nodiscard]] inline Status endRecord(TextLayer& text, Destination where) {
  return writerOf(text, where).endRecord();
}
[[nodiscard]] inline Status readConsoleInteger(TextLayer& text, std::int32_t* target) {
  return text.input.readInteger(target);
}
[[nodiscard]] inline Status closeReportFile(TextLayer& text) {
  return text.report.close();
}
[[nodiscard]] inline Status closeConsoleOutput(TextLayer& text) {
  return text.console.close();
}

}  // namespace quern
