// The run against an operating system that fails on demand, for the faults the real system
// cannot produce when asked: a failing close, seek or truncation, a short write.
#include "run/run_driver.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/expected_text.h"

#include "textio/fake_os.h"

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

TEST_F(Run, TheEndWaitsForALineOnlyAtATerminal) {
  os.terminal = true;
  ASSERT_EQ(runQuern(os), 0);
  EXPECT_EQ(os.readCalls(), 2);
}

struct InjectedFault {
  const char* name;
  void (*inject)(FakeOs&);
  int number;
  bool reportKept;  // the records reached the file before the failure
};

const InjectedFault kFaults[] = {
    {"report close fails", [](FakeOs& os) { os.closeError = EIO; }, 123, true},
    {"report seek fails", [](FakeOs& os) { os.seekError = EINVAL; }, 122, false},
    {"report write is short", [](FakeOs& os) { os.shortFileWrite = 100; }, 125, false},
    {"report cut fails", [](FakeOs& os) { os.truncateError = EIO; }, 95, false},
    {"console's last line break fails",
     [](FakeOs& os) { os.failOutputWriteNumber = kRecordsOf5And3 + 1; }, 125, true},
};

TEST_F(Run, InjectedFaultsEndTheRunWithTheirNumber) {
  for (const InjectedFault& f : kFaults) {
    SCOPED_TRACE(f.name);
    FakeOs faulty;
    faulty.input = "5\n3\n";
    f.inject(faulty);
    EXPECT_EQ(runQuern(faulty), 4);
    const std::string out = faulty.output();
    EXPECT_NE(out.find(fallback(f.number) + kEndText), std::string::npos) << out;
    EXPECT_TRUE(faulty.closedFile);
    EXPECT_EQ(faulty.files["Quernlog.txt"].size() > 100, f.reportKept);
  }
}

TEST_F(Run, FailedConsoleRecordLeavesTheCompletedReportRecords) {
  // The first console write of the sum block fails: the echo records are already in the
  // report buffer and reach the file when failRun closes it.
  os.failOutputWriteNumber = 5;
  EXPECT_EQ(runQuern(os), 4);
  const std::string echo = "BinaryNumber1is:";
  EXPECT_EQ(report().size(), 2u * 82);
  EXPECT_EQ(report().substr(82, 16), echo);
  // The line was not ended after the failed record; the fallback follows the line break that
  // closing console output writes.
  EXPECT_EQ(os.outputWrites[4], "\r\n");
  EXPECT_EQ(os.outputWrites[5], fallback(125));
}

}  // namespace
}  // namespace quern
