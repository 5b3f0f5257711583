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

TEST_F(RealReportFile, ClosedWithoutRecordsLeavesAnEmptyFileEvenOneItKept) {
  // A file mounted on its own name can be neither moved nor deleted, so the layer keeps it with
  // its old bytes: the report must empty it itself when no record came.
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "replaced");
    writeFile(name, "old");
    const std::string unmount = "umount " + name + " 2>/dev/null";
    if (kept && std::system(("mount --bind " + name + " " + name + " 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "no file can be mounted on its own name here";
    }
    ReportFile report(systemOs());
    ASSERT_TRUE(report.open(name).ok());
    ASSERT_TRUE(report.close().ok());
    EXPECT_EQ(readFile(name), "");
    if (kept) {
      EXPECT_EQ(std::system(unmount.c_str()), 0);
    }
  }
}

TEST_F(RealReportFile, EachWayTheNameIsRefusedHasItsNumber) {
  // What stands at the name and how the layer answers is the layer's to say; the report file
  // gives the answer its number, and the unit that failed.
  const struct {
    OsError refusal;
    ErrorNumber expected;
  } cases[] = {
      {OsError::InUse, ErrorNumber::InUse},
      {OsError::NotFound, ErrorNumber::CannotOpen},
      {OsError::Refused, ErrorNumber::CannotOpen},
      {OsError::Other, ErrorNumber::CannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.refusal));
    FailingOs os(systemOs(), {.call = OsCall::CreateHeldFile, .error = c.refusal});
    ReportFile report(os);
    const Status status = report.open(name);
    EXPECT_EQ(status.number(), c.expected);
    ASSERT_TRUE(status.unit());
    EXPECT_EQ(status.unit()->designation, "1");
    EXPECT_FALSE(report.isOpen());
  }
}

// One fault injected into the real file system, the number each gives, and what of the record
// reaches the file.
struct FaultCase {
  const char* name;
  Fault fault;
  ErrorNumber expected;
  bool atFirstRecord;  // else at close
  const char* fileHolds;
};

const FaultCase kFaults[] = {
    {"cut fails", {.call = OsCall::Truncate}, ErrorNumber::CannotTruncate, true, ""},
    {"seek fails", {.call = OsCall::Seek}, ErrorNumber::CannotPosition, false, ""},
    {"short write",
     {.call = OsCall::WriteFile, .error = OsError::Other, .partial = 3},
     ErrorNumber::WriteFailed,
     false,
     "Sum"},
    {"close fails", {.call = OsCall::Close}, ErrorNumber::CannotClose, false, "Sum is: \r\n"},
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
      EXPECT_EQ(readFile(name), c.fileHolds);
      continue;
    }
    ASSERT_TRUE(begun.ok());
    ASSERT_TRUE(report.putText("Sum is: ").ok());
    ASSERT_TRUE(report.endRecord().ok());
    const Status closed = report.close();
    EXPECT_EQ(closed.number(), c.expected);
    EXPECT_FALSE(report.isOpen());  // closed whatever failed before
    EXPECT_TRUE(os.fired());
    EXPECT_EQ(readFile(name), c.fileHolds);
    // The file is free again: a later run can replace it.
    ReportFile next(systemOs());
    EXPECT_TRUE(next.open(name).ok());
    EXPECT_TRUE(next.close().ok());
  }
}

}  // namespace
}  // namespace quern
