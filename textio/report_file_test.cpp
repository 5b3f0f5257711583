#include "textio/report_file.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/failing_os.h"
#include "testing/file_helpers.h"

namespace quern {
namespace {

namespace fs = std::filesystem;

using testing_files::readFile;
using testing_files::ScratchDir;
using testing_files::writeFile;

void oneRecord(ReportFile& report) {
  ASSERT_TRUE(report.beginRecord().ok());
  ASSERT_TRUE(report.putText("Sum is: ").ok());
  ASSERT_TRUE(report.endRecord().ok());
}

// The real file system, in a directory of the test's own.
class RealReportFile : public testing::Test {
 protected:
  ScratchDir dir;
  std::string name = (dir.path() / "Quernlog.txt").string();
};

TEST_F(RealReportFile, ReplacesAnOldFileAndTrimsTheName) {
  writeFile(name, "old content that must not survive\r\n");
  ReportFile report(systemOs());
  ASSERT_TRUE(report.open("  " + name + "  ").ok());
  oneRecord(report);
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(name), "Sum is: \r\n");
}

TEST_F(RealReportFile, ClosedWithoutRecordsLeavesAnEmptyFile) {
  writeFile(name, "old");
  ReportFile report(systemOs());
  ASSERT_TRUE(report.open(name).ok());
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(name), "");
}

TEST_F(RealReportFile, HeldByAnotherIs160AndLeavesItsFileAsItWas) {
  ReportFile holder(systemOs());
  ASSERT_TRUE(holder.open(name).ok());
  oneRecord(holder);

  ReportFile report(systemOs());
  const Status status = report.open(name);
  EXPECT_EQ(status.number(), ErrorNumber::InUse);
  ASSERT_TRUE(status.unit());
  EXPECT_EQ(status.unit()->designation, "1");
  EXPECT_FALSE(report.isOpen());

  // The holder's file is still the one at the name and receives its records.
  ASSERT_TRUE(holder.close().ok());
  EXPECT_EQ(readFile(name), "Sum is: \r\n");

  // Once the holder lets go, the file can be replaced.
  ASSERT_TRUE(report.open(name).ok());
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(name), "");
}

TEST_F(RealReportFile, ASymbolicLinkAtTheNameIsNeverWrittenThrough) {
  const fs::path target = dir.path() / "target.txt";
  writeFile(target, "precious");
  std::error_code cannot;
  fs::create_symlink(target, name, cannot);
  if (cannot) GTEST_SKIP() << "this system makes no symbolic links here: " << cannot.message();
  ReportFile report(systemOs());
  ASSERT_TRUE(report.open(name).ok());
  oneRecord(report);
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(target), "precious");
  EXPECT_FALSE(fs::is_symlink(name));
  EXPECT_EQ(readFile(name), "Sum is: \r\n");
}

TEST_F(RealReportFile, ANameThatCannotBeCreatedIs137) {
  const std::string cases[] = {
      (dir.path() / "missing" / "Quernlog.txt").string(),  // no such directory
      dir.path().string(),                                 // a directory takes the name
      (dir.path() / std::string(300, 'q')).string(),       // longer than any name may be
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    ReportFile report(systemOs());
    const Status status = report.open(bad);
    EXPECT_EQ(status.number(), ErrorNumber::CannotOpen);
    EXPECT_FALSE(report.isOpen());
  }
}

// One fault injected into the real file system, and the number each gives.
struct FaultCase {
  const char* name;
  Fault fault;
  ErrorNumber expected;
  bool atFirstRecord;  // else at close
};

const FaultCase kFaults[] = {
    {"cut fails", {.call = OsCall::Truncate}, ErrorNumber::CannotTruncate, true},
    {"seek fails", {.call = OsCall::Seek}, ErrorNumber::CannotPosition, false},
    {"short write",
     {.call = OsCall::WriteFile, .error = OsError::Other, .partial = 3},
     ErrorNumber::WriteFailed,
     false},
    {"close fails", {.call = OsCall::Close}, ErrorNumber::CannotClose, false},
};

TEST_F(RealReportFile, InjectedFaultsHaveTheirNumbers) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    FailingOs os(systemOs(), c.fault);
    ReportFile report(os);
    ASSERT_TRUE(report.open(name).ok());
    const Status begun = report.beginRecord();
    if (c.atFirstRecord) {
      EXPECT_EQ(begun.number(), c.expected);
      EXPECT_TRUE(report.close().ok());
      continue;
    }
    ASSERT_TRUE(begun.ok());
    ASSERT_TRUE(report.putText("Sum is: ").ok());
    ASSERT_TRUE(report.endRecord().ok());
    const Status closed = report.close();
    EXPECT_EQ(closed.number(), c.expected);
    EXPECT_FALSE(report.isOpen());  // closed whatever failed before
    EXPECT_TRUE(os.fired());
    // The file is free again: a later run can replace it.
    ReportFile next(systemOs());
    EXPECT_TRUE(next.open(name).ok());
    EXPECT_TRUE(next.close().ok());
  }
}

}  // namespace
}  // namespace quern
