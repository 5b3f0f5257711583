/*
 * Checks buildFatalReport against hand-made texts in which each error's text is "Error " and its
 * key. This makes the first line of a report show which number it was built for. The tests cover
 * the two fallback lines, which numbers show unit and record, the cutting into 79-column lines,
 * and the 255-byte bound.
 */
#include "run/fatal_report.h"

#include <string>

#include <gtest/gtest.h>

namespace quern {
namespace {

// Only BadEntry's text can be chosen, and the phrases take the same form as the shipped ones.
ErrorTexts usableTexts(std::string text113 = "Bad entry") {
  ErrorTexts texts;
  texts.found = ErrorTexts::Found::Usable;
  for (std::size_t i = 0; i < kErrorTable.size(); ++i) {
    texts.texts[i] = kErrorTable[i].number == ErrorNumber::BadEntry
                         ? text113
                         : "Error " + std::string(kErrorTable[i].key);
  }
  texts.column = ", COLUMN ";
  texts.line = "At line ";
  texts.file = " of ";
  return texts;
}

// File name, designation, record and column, in the order the report prints them.
const FailingUnit kStdinUnit{"STDIN", "*", 2, 5};
const SourceLine kWhere{"run_driver.cpp", 31};

// Every line of a report, without its line break.
std::vector<std::string> linesOf(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at each CR LF. A tail that has no CR LF is dropped from the lines, and the check below
  // reports it.
  for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(report.substr(start, end - start));
  }
  EXPECT_EQ(start, report.size()) << "the report ends with CR LF";
  return lines;
}

TEST(FatalReport, FallbackLines) {
  ErrorTexts missing;
  // A fallback line ignores the unit and prints the error number as an integer, here 94.
  EXPECT_EQ(buildFatalReport(missing, Status(ErrorNumber::EndOfInput, kStdinUnit), kWhere),
            "Cannot open error file \"ZEMTI.VRX\", error # 94.\r\n");
  ErrorTexts unusable;
  unusable.found = ErrorTexts::Found::Unusable;
  EXPECT_EQ(buildFatalReport(unusable, Status(ErrorNumber::CannotOpen), kWhere),
            "Incompatible error file \"ZEMTI.VRX\", error # 137.\r\n");
}

TEST(FatalReport, UnitAndRecordWhereTheNumberNamesThem) {
  struct ReportCase {
    ErrorNumber number;
    const char* firstLine;
  };
  const FailingUnit report{"Quernlog.txt", "1", 3, 20};
  // WriteFailed shows record and column, the next three show only file and unit, and
  // CannotTruncate shows nothing even though a unit is given.
  const ReportCase cases[] = {
      {ErrorNumber::WriteFailed, "Error 125, FILE=Quernlog.txt, UNIT=1 RECORD=3, COLUMN 20."},
      {ErrorNumber::CannotPosition, "Error 122, FILE=Quernlog.txt, UNIT=1."},
      {ErrorNumber::InUse, "Error 160, FILE=Quernlog.txt, UNIT=1."},
      {ErrorNumber::CannotClose, "Error 123, FILE=Quernlog.txt, UNIT=1."},
      {ErrorNumber::CannotTruncate, "Error 95."},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.firstLine);
    EXPECT_EQ(buildFatalReport(usableTexts(), Status(c.number, report), kWhere),
              std::string(c.firstLine) + "\r\nAt line 31 of run_driver.cpp.\r\n");
  }
  // A failure without a unit shows none, whatever its number.
  EXPECT_EQ(buildFatalReport(usableTexts(), Status(ErrorNumber::CannotOpen), kWhere),
            "Error 137.\r\nAt line 31 of run_driver.cpp.\r\n");
}

TEST(FatalReport, LongTextIsCutAtBlanksIntoLinesOf79Columns) {
  // Ten characters plus 28 times " word" give exactly 150. Those 150 characters and the unit part
  // need at least two cut lines, and the location makes the third.
  std::string text = "Bad entry:";
  while (text.size() < 150)
    text += " word";
  const std::string report =
      buildFatalReport(usableTexts(text), Status(ErrorNumber::BadEntry, kStdinUnit), kWhere);
  const std::vector<std::string> lines = linesOf(report);
  ASSERT_GE(lines.size(), 3u);
  for (const std::string& line : lines)
    EXPECT_LE(line.size(), kReportLineColumns) << line;
  // A cut at a blank leaves the blank pending, so joining the lines with nothing between them
  // restores the text exactly.
  EXPECT_EQ(lines[1].front(), ' ');  // a continuation begins with the blank it was cut at
  std::string joined;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    joined += lines[i];
  EXPECT_EQ(joined, text + ", FILE=STDIN, UNIT=* RECORD=2, COLUMN 5.");
  EXPECT_EQ(lines.back(), "At line 31 of run_driver.cpp.");
}

TEST(FatalReport, CuttingAlwaysMakesProgress) {
  // No blank at all, then a continuation whose only blank is its first character.
  const std::string text = std::string(100, 'x') + " " + std::string(100, 'y');
  const std::string report =
      buildFatalReport(usableTexts(text), Status(ErrorNumber::BadEntry), kWhere);
  ASSERT_LE(report.size(), kFatalReportBytes);
  const std::string expected = std::string(79, 'x') + "\r\n" + std::string(21, 'x') + "\r\n" + " " +
                               std::string(78, 'y') + "\r\n" + std::string(22, 'y') +
                               ".\r\nAt line 31 of run_driver.cpp.\r\n";
  EXPECT_EQ(report, expected);
}

TEST(FatalReport, LocationLineCountsItsLeadingBreakAndIsCutToo) {
  ErrorTexts texts = usableTexts();
  texts.line = "The statement that failed, which the run stopped at, is the one on line ";
  const std::string report = buildFatalReport(texts, Status(ErrorNumber::BadEntry), kWhere);
  // ".", CR, LF and the 72-character phrase make 75; with "31" and " of " the pending text
  // passes 79 and is cut at the blank before "of".
  EXPECT_EQ(report, "Bad entry.\r\n" + texts.line + "31\r\n of run_driver.cpp.\r\n");
}

TEST(FatalReport, NeverLongerThan255Bytes) {
  // Three cut lines of 79 plus a fourth line and the location pass 255 bytes. The report is
  // therefore cut to exactly 255 and loses its final CR LF.
  const std::string text(300, 'z');
  const std::string report =
      buildFatalReport(usableTexts(text), Status(ErrorNumber::BadEntry, kStdinUnit), kWhere);
  EXPECT_EQ(report.size(), kFatalReportBytes);
}

}  // namespace
}  // namespace quern
