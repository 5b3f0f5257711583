#include "textio/report_file.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/file_helpers.h"
#include "textio/fake_os.h"
#include "textio/posix_os.h"

namespace quern {
namespace {

namespace fs = std::filesystem;

using testing_files::readFile;
using testing_files::writeFile;

void oneRecord(ReportFile& report) {
  ASSERT_TRUE(report.beginRecord().ok());
  ASSERT_TRUE(report.putText("Sum is: ").ok());
  ASSERT_TRUE(report.endRecord().ok());
}

// The real file system, in a directory of the test's own.
class RealReportFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quern-report-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    name = (dir / "Quernlog.txt").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  PosixOs os;
  fs::path dir;
  std::string name;
};

TEST_F(RealReportFile, ReplacesAnOldFileAndTrimsTheName) {
  writeFile(name, "old content that must not survive\r\n");
  ReportFile report(os);
  ASSERT_TRUE(report.open("  " + name + "  ").ok());
  oneRecord(report);
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(name), "Sum is: \r\n");
}

TEST_F(RealReportFile, ClosedWithoutRecordsLeavesAnEmptyFile) {
  writeFile(name, "old");
  ReportFile report(os);
  ASSERT_TRUE(report.open(name).ok());
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(name), "");
}

TEST_F(RealReportFile, HeldByAnotherIs160AndLeavesTheFileAsItWas) {
  writeFile(name, "held\r\n");
  const OpenResult holder = os.openForReading(name.c_str(), false);
  ASSERT_GE(holder.fd, 0);
  ASSERT_EQ(os.holdExclusive(holder.fd), 0);

  ReportFile report(os);
  const Status status = report.open(name);
  EXPECT_EQ(status.number(), ErrorNumber::InUse);
  ASSERT_NE(status.unit(), nullptr);
  EXPECT_EQ(status.unit()->designation, "1");
  EXPECT_FALSE(report.isOpen());
  EXPECT_EQ(readFile(name), "held\r\n");
  EXPECT_EQ(os.close(holder.fd), 0);

  // Once the holder lets go, the file can be replaced.
  ASSERT_TRUE(report.open(name).ok());
  ASSERT_TRUE(report.close().ok());
}

TEST_F(RealReportFile, ASymbolicLinkAtTheNameIsNeverWrittenThrough) {
  const fs::path target = dir / "target.txt";
  writeFile(target, "precious");
  fs::create_symlink(target, name);
  ReportFile report(os);
  ASSERT_TRUE(report.open(name).ok());
  oneRecord(report);
  ASSERT_TRUE(report.close().ok());
  EXPECT_EQ(readFile(target), "precious");
  EXPECT_FALSE(fs::is_symlink(name));
  EXPECT_EQ(readFile(name), "Sum is: \r\n");
}

TEST_F(RealReportFile, ANameThatCannotBeCreatedIs137) {
  const std::string cases[] = {
      (dir / "missing" / "Quernlog.txt").string(),  // no such directory
      dir.string(),                                 // a directory takes the name
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    ReportFile report(os);
    const Status status = report.open(bad);
    EXPECT_EQ(status.number(), ErrorNumber::CannotOpen);
    EXPECT_FALSE(report.isOpen());
  }
}

struct FaultCase {
  const char* name;
  void (*inject)(FakeOs&);
  ErrorNumber expected;
  bool atFirstRecord;  // else at close
};

const FaultCase kFaults[] = {
    {"cut fails", [](FakeOs& os) { os.truncateError = EIO; }, ErrorNumber::CannotTruncate, true},
    {"seek fails", [](FakeOs& os) { os.seekError = ESPIPE; }, ErrorNumber::CannotPosition, false},
    {"short write", [](FakeOs& os) { os.shortFileWrite = 3; }, ErrorNumber::WriteFailed, false},
    {"close fails", [](FakeOs& os) { os.closeError = EIO; }, ErrorNumber::CannotClose, false},
};

TEST(ReportFileFaults, EachHasItsNumber) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    FakeOs os;
    c.inject(os);
    ReportFile report(os);
    ASSERT_TRUE(report.open("Quernlog.txt").ok());
    const Status begun = report.beginRecord();
    if (c.atFirstRecord) {
      EXPECT_EQ(begun.number(), c.expected);
      EXPECT_TRUE(report.close().ok());
      continue;
    }
    ASSERT_TRUE(begun.ok());
    ASSERT_TRUE(report.putText("Sum is: ").ok());
    ASSERT_TRUE(report.endRecord().ok());
    EXPECT_EQ(report.close().number(), c.expected);
    EXPECT_TRUE(os.closedFile);  // closed whatever failed before
    EXPECT_FALSE(report.isOpen());
  }
}

TEST(ReportFileFaults, OpenRefusals) {
  struct Refusal {
    int error;
    ErrorNumber expected;
  };
  for (const Refusal& r :
       {Refusal{EACCES, ErrorNumber::CannotOpen}, Refusal{EROFS, ErrorNumber::CannotOpen},
        Refusal{ELOOP, ErrorNumber::CannotOpen}}) {
    FakeOs os;
    os.openError = r.error;
    ReportFile report(os);
    EXPECT_EQ(report.open("Quernlog.txt").number(), r.expected);
  }
  FakeOs os;
  os.heldElsewhere = true;
  ReportFile report(os);
  EXPECT_EQ(report.open("Quernlog.txt").number(), ErrorNumber::InUse);
  EXPECT_TRUE(os.closedFile);
}

}  // namespace
}  // namespace quern
