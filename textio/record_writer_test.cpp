/*
 * Checks the record layout on both destinations against a fake system that keeps every console
 * write and each file's bytes. Each Layout test writes the same records to a ConsoleOutput and a
 * ReportFile that share one FakeOs, then compares the console's captured output with the report
 * file's bytes. The console puts CR LF before each record and the report puts it after. Because
 * reportBytes closes the report, a test calls it last. A FailingOs wraps the fake to make one
 * chosen call fail part-way through.
 */
#include "textio/record_writer.h"

#include <string>

#include <gtest/gtest.h>

#include "arith/conversion.h"
#include "testing/failing_os.h"
#include "testing/fake_os.h"
#include "textio/console_output.h"
#include "textio/report_file.h"

namespace quern {
namespace {

// Builds the 64 expected columns of a flag word by hand, position 1 first, to compare with what
// putFlagWord lays out.
std::string flagsOf(std::int32_t value) {
  std::string text;
  const BitWord word = CONVERTTO32INTBITWORD(value);
  for (int p = 1; p <= kWordFlags; ++p)
    text += word(p) ? " T" : " F";
  return text;
}

// Writes [label, word] as one record on the destination.
void labelWord(RecordWriter& out, Text label, std::int32_t value) {
  ASSERT_TRUE(out.beginRecord().ok());
  ASSERT_TRUE(out.putText(label).ok());
  ASSERT_TRUE(out.putFlagWord(CONVERTTO32INTBITWORD(value)).ok());
  ASSERT_TRUE(out.endRecord().ok());
}

void labelInteger(RecordWriter& out, Text label, std::int32_t value) {
  ASSERT_TRUE(out.beginRecord().ok());
  ASSERT_TRUE(out.putText(label).ok());
  ASSERT_TRUE(out.putInteger(value).ok());
  ASSERT_TRUE(out.endRecord().ok());
}

class Layout : public testing::Test {
 protected:
  FakeOs os;
  ConsoleOutput console{os};
  ReportFile report{os};

  // Each test starts with the report open; reportBytes closes it before reading the file the fake
  // keeps.
  void SetUp() override { ASSERT_TRUE(report.open("Quernlog.txt").ok()); }
  std::string reportBytes() {
    EXPECT_TRUE(report.close().ok());
    return os.files["Quernlog.txt"];
  }
};

TEST_F(Layout, SixteenCharacterLabelAndWordFillEightyColumns) {
  labelWord(console, "BinaryNumber1is:", 5);
  labelWord(report, "BinaryNumber1is:", 5);
  const std::string line = "BinaryNumber1is:" + flagsOf(5);
  ASSERT_EQ(line.size(), 80u);
  ASSERT_EQ(os.outputWrites.size(), 1u);
  EXPECT_EQ(os.outputWrites[0], "\r\n" + line);
  EXPECT_EQ(reportBytes(), line + "\r\n");
}

TEST_F(Layout, LongerLabelSplitsTheWordAfterFlagThirty) {
  labelWord(console, "twenty characters...", -1);
  labelWord(report, "twenty characters...", -1);
  const std::string flags = flagsOf(-1);
  // A 20-character label leaves 60 columns, room for 30 flags, so the last two flags take 4
  // columns on a second record.
  const std::string first = "twenty characters..." + flags.substr(0, 60);
  const std::string second = flags.substr(60);
  ASSERT_EQ(second, " F T");
  EXPECT_EQ(os.output(), "\r\n" + first + "\r\n" + second);
  EXPECT_EQ(os.outputWrites.size(), 2u);  // each record in a write of its own
  EXPECT_EQ(reportBytes(), first + "\r\n" + second + "\r\n");
}

TEST_F(Layout, Integers) {
  struct IntegerCase {
    std::int32_t value;
    const char* field;
  };
  // Written as a subtraction because the literal 2147483648 does not fit an int, so its negation
  // would not be an int either.
  const IntegerCase cases[] = {
      {0, "           0"},          {8, "           8"},
      {-15, "         -15"},        {-2147483647 - 1, " -2147483648"},
      {2147483647, "  2147483647"}, {-7, "          -7"},
  };
  std::string expected;
  for (const IntegerCase& c : cases) {
    labelInteger(report, "Sum is: ", c.value);
    expected += std::string("Sum is: ") + c.field + "\r\n";
  }
  EXPECT_EQ(reportBytes(), expected);
}

TEST_F(Layout, FitRuleEndsAOneColumnRecordOnlyOnTheConsole) {
  // A one-column text followed by an 80-column text: the console starts a new record, the
  // report file keeps them together because its record is still shorter than two columns.
  const Text eighty =
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  for (RecordWriter* out :
       {static_cast<RecordWriter*>(&console), static_cast<RecordWriter*>(&report)}) {
    ASSERT_TRUE(out->beginRecord().ok());
    ASSERT_TRUE(out->putText("x").ok());
    ASSERT_TRUE(out->putText(eighty).ok());
    ASSERT_TRUE(out->endRecord().ok());
  }
  const std::string digits(eighty.chars());
  EXPECT_EQ(os.output(), "\r\nx\r\n" + digits);
  EXPECT_EQ(reportBytes(), "x" + digits + "\r\n");
}

TEST_F(Layout, ConsoleEndsItsLastLineOnceOnClose) {
  labelInteger(console, "Sum is: ", 8);
  ASSERT_TRUE(console.close().ok());
  // A second close must not end the line again.
  ASSERT_TRUE(console.close().ok());
  EXPECT_EQ(os.output(), "\r\nSum is:            8\r\n");
}

TEST_F(Layout, ConsoleWithoutRecordsClosesSilently) {
  ASSERT_TRUE(console.close().ok());
  EXPECT_TRUE(os.outputWrites.empty());
}

TEST_F(Layout, ReportBytesReachTheFileOnlyWhenTheBufferIsFullAndAtClose) {
  // 103 records of 80 columns and CR LF make 8446 bytes: one full block, then the rest.
  // The hundredth record is the one that fills the block.
  for (int i = 0; i < 103; ++i) {
    labelWord(report, "BinaryNumber1is:", i);
    // Each record is 82 bytes, 80 columns plus CR LF; no bytes reach the file until i reaches 99,
    // the hundredth record.
    EXPECT_EQ(os.fileWrites.size(), i < 99 ? 0u : 1u) << i;
  }
  ASSERT_EQ(os.fileWrites.size(), 1u);
  EXPECT_EQ(os.fileWrites[0].size(), kReportBufferBytes);
  const std::string all = reportBytes();
  ASSERT_EQ(os.fileWrites.size(), 2u);
  EXPECT_EQ(os.fileWrites[1].size(), 103u * 82 - kReportBufferBytes);
  EXPECT_EQ(all.size(), 103u * 82);
  EXPECT_EQ(all.substr(82 * 102, 16), "BinaryNumber1is:");
}

TEST(ConsoleRecords, FailedWriteIs125AndNamesTheRecord) {
  FakeOs fake;
  // The first record's write succeeds; the second write fails after moving only 3 bytes.
  FailingOs os(fake, {.call = OsCall::Write, .error = OsError::Other, .nth = 2, .partial = 3});
  ConsoleOutput console(os);
  labelInteger(console, "Sum is: ", 1);
  ASSERT_TRUE(console.beginRecord().ok());
  ASSERT_TRUE(console.putText("Sum is: ").ok());
  const Status status = console.endRecord();
  ASSERT_EQ(status.number(), ErrorNumber::WriteFailed);
  ASSERT_TRUE(status.unit());
  EXPECT_EQ(status.unit()->fileName, "STDOUT");
  // Record 2 because labelInteger already wrote record 1; position 8 is the width of "Sum is: ".
  EXPECT_EQ(status.unit()->record, 2);
  EXPECT_EQ(status.unit()->position, 8);
  // What did reach the console counts as written: closing ends its line.
  EXPECT_EQ(fake.output(), "\r\nSum is:            1\r\nS");
  // Closing still succeeds and ends the partly written line.
  ASSERT_TRUE(console.close().ok());
  EXPECT_EQ(fake.outputWrites.back(), "\r\n");
}

TEST_F(Layout, NoStandardOutputIs137AtTheFirstRecord) {
  // With standard output closed, the very first record fails as CannotOpen before anything is
  // written.
  os.outputOpen = false;
  EXPECT_EQ(console.beginRecord().number(), ErrorNumber::CannotOpen);
}

}  // namespace
}  // namespace quern
