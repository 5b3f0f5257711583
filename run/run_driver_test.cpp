// The run against an operating system that fails on demand, for the faults the real system
// cannot produce when asked: a failing close, seek or truncation, a short write.
#include "run/run_driver.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "testing/failing_os.h"
#include "testing/fake_os.h"
#include "testing/word_text.h"

namespace quern {
namespace {

using expected::fallback;
using expected::kEndText;

constexpr int kRecordsOf5And3 = 13;  // two prompts, two echoes, three blocks of three

class Run : public testing::Test {
 protected:
  void SetUp() override { os.input = "5\n3\n"; }
  const std::string& report() { return os.files["Quernlog.txt"]; }

  FakeOs os;
};

TEST_F(Run, NormalRunWritesOneRecordPerWriteAndEndsWithTheEndText) {
  ASSERT_EQ(runQuern(os), 0);
  ASSERT_EQ(os.outputWrites.size(), kRecordsOf5And3 + 2u);
  for (int i = 0; i < kRecordsOf5And3; ++i)
    EXPECT_EQ(os.outputWrites[i].substr(0, 2), "\r\n");
  EXPECT_EQ(os.outputWrites[kRecordsOf5And3], "\r\n");
  EXPECT_EQ(os.outputWrites.back(), kEndText);
  EXPECT_EQ(os.fileWrites.size(), 1u);  // the whole report at close
  EXPECT_EQ(report().substr(0, 16), "BinaryNumber1is:");
  EXPECT_EQ(os.readCalls(), 1);  // both lines in one piece, and the end does not wait
}

TEST_F(Run, TheEndWaitsForALineOnlyAtAnInteractiveConsole) {
  os.interactive = true;
  ASSERT_EQ(runQuern(os), 0);
  EXPECT_EQ(os.readCalls(), 3);  // a line per read, then the pause finds the end of input
}

TEST(RunPause, TakesTheWholeTypedLineHoweverLongAndNothingAfterIt) {
  struct PauseCase {
    const char* name;
    std::string typed;  // at the pause
    std::string left;   // for whoever reads the console next
  };
  const PauseCase cases[] = {
      {"Enter alone", "\nls\n", "ls\n"},
      {"a long line", std::string(200, 'x') + "\nls\n", "ls\n"},
      {"a line of exactly 80", std::string(80, 'x') + "\nls\n", "ls\n"},
      {"a line of 81", std::string(81, 'x') + "\nls\n", "ls\n"},
      {"input ends within the line", std::string(10, 'x'), ""},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOs os;
    os.interactive = true;  // a console: each read delivers at most one line
    os.input = "5\n3\n" + c.typed;
    ASSERT_EQ(runQuern(os), 0);
    EXPECT_EQ(os.unread(), c.left);
  }
}

struct InjectedFault {
  const char* name;
  Fault fault;
  int number;
  bool reportKept;  // the records reached the file before the failure
};

// The report's own failures and their numbers are the report file's; here, one as the run begins
// and one as it ends, each ended as the run ends any failure.
const InjectedFault kFaults[] = {
    {"report close fails", {.call = OsCall::Close}, 123, true},
    {"report cut fails", {.call = OsCall::Truncate}, 95, false},
    {"console's last line break fails",
     {.call = OsCall::Write, .nth = kRecordsOf5And3 + 1},
     125,
     true},
};

TEST_F(Run, InjectedFaultsEndTheRunWithTheirNumber) {
  for (const InjectedFault& f : kFaults) {
    SCOPED_TRACE(f.name);
    FakeOs fake;
    fake.input = "5\n3\n";
    FailingOs faulty(fake, f.fault);
    EXPECT_EQ(runQuern(faulty), 4);
    const std::string out = fake.output();
    EXPECT_NE(out.find(fallback(f.number) + kEndText), std::string::npos) << out;
    EXPECT_TRUE(fake.closedFile);
    EXPECT_EQ(fake.files["Quernlog.txt"].size() > 100, f.reportKept);
  }
}

TEST_F(Run, FailedConsoleRecordLeavesTheCompletedReportRecords) {
  // The first console write of the sum block fails: the echo records are already in the
  // report buffer and reach the file when failRun closes it.
  FailingOs faulty(os, {.call = OsCall::Write, .nth = 5});
  EXPECT_EQ(runQuern(faulty), 4);
  const std::string echo = "BinaryNumber1is:";
  EXPECT_EQ(report().size(), 2u * 82);
  EXPECT_EQ(report().substr(82, 16), echo);
  // The line was not ended after the failed record; the fallback follows the line break that
  // closing console output writes.
  EXPECT_EQ(os.outputWrites[4], "\r\n");
  EXPECT_EQ(os.outputWrites[5], fallback(125));
}

// A page shows the steps of the very run it watched: of the numbers the run read, whatever else
// the lines held, and nothing of a run that never got to its results, but where it failed.
TEST(WatchedRun, RecordsTheStepsOfTheNumbersItReadAndPrintsWhatAnUnwatchedRunPrints) {
  struct WatchCase {
    const char* name;
    std::string typed;
    int status;
    bool made;
    ErrorNumber failure;
    long record;  // the input line it failed on
    long column;
  };
  std::string echoOf15 = "BinaryNumber1is:";  // the flags of another number
  for (int position = 1; position <= kWordFlags; ++position)
    echoOf15 += position > 28 ? " T" : " F";
  const WatchCase cases[] = {
      {"plain", "5\n3\n", 0, true, ErrorNumber::None, 0, 0},
      // The rest of the first line is discarded, the echo's flags among it.
      {"a first line that looks like an echo", "5 " + echoOf15 + "\n3\n", 0, true,
       ErrorNumber::None, 0, 0},
      {"a bad second entry", "5\n  12abc\n", 4, false, ErrorNumber::NotSeparated, 2, 5},
      {"no input", "", 4, false, ErrorNumber::EndOfInput, 1, 1},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOs plain;
    plain.input = c.typed;
    ASSERT_EQ(runQuern(plain), c.status);
    FakeOs watched;
    watched.input = c.typed;
    RunRecord record;
    ASSERT_EQ(runQuern(watched, &record), c.status);
    EXPECT_EQ(record.failure, c.failure);
    EXPECT_EQ(record.record, c.record);
    EXPECT_EQ(record.position, c.column);
    EXPECT_EQ(record.unit, c.failure == ErrorNumber::None ? "" : "STDIN");
    const RunSteps& steps = record.steps;
    EXPECT_EQ(watched.output(), plain.output());
    EXPECT_EQ(watched.files, plain.files);
    ASSERT_EQ(steps.made, c.made);
    if (!c.made) continue;
    EXPECT_EQ(wordText(steps.BN1), wordText(CONVERTTO32INTBITWORD(5)));
    EXPECT_EQ(wordText(steps.BN2), wordText(CONVERTTO32INTBITWORD(3)));
    EXPECT_EQ(wordText(steps.results.sum.word), wordText(CONVERTTO32INTBITWORD(8)));
    EXPECT_EQ(steps.watch.product.count, 31);
  }
}

}  // namespace
}  // namespace quern
