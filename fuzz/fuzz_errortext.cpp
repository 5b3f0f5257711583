// Any bytes as the error-text file: it is usable or unusable, and every fatal report built
// from it stays within 255 bytes and lines of 79 columns, of printable characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/error_texts.h"
#include "run/fatal_report.h"

namespace {

void check(const std::string& report) {
  if (report.size() > quern::kFatalReportBytes) __builtin_trap();
  std::size_t column = 0;
  for (std::size_t i = 0; i < report.size(); ++i) {
    const char c = report[i];
    if (c == '\r' && (i + 1 == report.size() || report[i + 1] == '\n')) continue;
    if (c == '\n' && i > 0 && report[i - 1] == '\r') {
      column = 0;
      continue;
    }
    if (c < ' ' || c > '~') __builtin_trap();
    if (++column > quern::kReportLineColumns) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const quern::ErrorTexts texts = quern::parseErrorTexts(content);
  if (texts.found == quern::ErrorTexts::Found::Missing) __builtin_trap();
  const quern::FailingUnit units[] = {
      {"STDIN", "*", 2147483647L, 9223372036854775807L},
      {"Quernlog.txt", "1", 1, 80},
  };
  const quern::SourceLine where{"result_blocks.cpp", 4294967295u};
  for (const quern::ErrorFacts& row : quern::kErrorTable) {
    const quern::ErrorNumber n = row.number;
    for (const quern::FailingUnit& unit : units) {
      check(quern::buildFatalReport(texts, quern::Status(n, unit), where));
    }
    check(quern::buildFatalReport(texts, quern::Status(n), where));
  }
  return 0;
}
