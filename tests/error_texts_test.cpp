// The fatal report with the error-text file found through PATH or in the current directory.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

using expected::kEndText;

namespace fs = std::filesystem;

// The report between the last prompt's line and the end text.
std::string fatalReportOf(const std::string& output) {
  const std::size_t end = output.rfind(kEndText);
  const std::size_t start = output.rfind("range: \r\n", end);
  if (end == std::string::npos || start == std::string::npos) return output;
  return output.substr(start + 9, end - start - 9);
}

// The readable report of a bad second entry: lines of at most 79 columns, each ended by CR LF.
void expectReadableReport(const Outcome& outcome) {
  EXPECT_EQ(outcome.exitStatus, 4);
  const std::string report = fatalReportOf(outcome.output);
  EXPECT_LE(report.size(), 255u);
  std::size_t start = 0;
  for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 79u) << report;
  }
  EXPECT_EQ(start, report.size()) << report;
  std::string joined = report;
  joined.erase(std::remove(joined.begin(), joined.end(), '\r'), joined.end());
  joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
  EXPECT_TRUE(std::regex_match(
      joined, std::regex("Quern error 112: .*, FILE=STDIN, UNIT=\\* RECORD=2, COLUMN 5\\."
                         "The failing statement is line [0-9]+ of run_driver\\.cpp\\.")))
      << report;
}

TEST(ErrorTextFile, FoundThroughPathGivesTheReadableReport) {
  ScratchDir dir;
  expectReadableReport(runQuernIn(
      dir.path(), {.typed = "5\n  12abc\n", .path = "/nonexistent:" QUERN_ERROR_TEXTS_DIR}));
}

TEST(ErrorTextFile, FoundInTheCurrentDirectoryGivesTheReadableReport) {
  ScratchDir dir;
  fs::copy_file(fs::path(QUERN_ERROR_TEXTS_DIR) / "ZEMTI.VRX", dir.path() / "ZEMTI.VRX");
  expectReadableReport(runQuernIn(dir.path(), {.typed = "5\n  12abc\n"}));
}

TEST(ErrorTextFile, FoundBesideTheProgramOrInItsInstallation) {
  // Started by its path from another folder, with nothing on PATH: an unpacked archive, and an
  // installed tree with the texts in share/quern.
  struct Layout {
    const char* name;
    const char* programIn;
    const char* textsIn;
  };
  const Layout layouts[] = {
      {"beside the program", "unpacked", "unpacked"},
      {"an installed tree", "usr/bin", "usr/share/quern"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    ScratchDir tree;
    fs::create_directories(tree.path() / layout.programIn);
    fs::create_directories(tree.path() / layout.textsIn);
    const fs::path program = tree.path() / layout.programIn / fs::path(QUERN_BINARY).filename();
    fs::copy_file(QUERN_BINARY, program);
    fs::copy_file(fs::path(QUERN_ERROR_TEXTS_DIR) / "ZEMTI.VRX",
                  tree.path() / layout.textsIn / "ZEMTI.VRX");
    ScratchDir work;
    expectReadableReport(
        runQuernIn(work.path(), {.typed = "5\n  12abc\n", .binary = program.string()}));
  }
}

TEST(ErrorTextFile, TheReportFileUnitWithoutARecord) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "Quernlog.txt");
  const Outcome outcome =
      runQuernIn(dir.path(), {.typed = "5\n3\n", .path = QUERN_ERROR_TEXTS_DIR});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_TRUE(
      std::regex_search(outcome.output, std::regex("^Quern error 137: [^\r]*\r\n( [^\r]*\r\n)*"
                                                   "[^\r]*, FILE=Quernlog\\.txt, UNIT=1\\.\r\n")))
      << outcome.output;
  EXPECT_EQ(outcome.output.find("RECORD="), std::string::npos);
}

TEST(ErrorTextFile, UnusableFileGivesTheIncompatibleLine) {
  // Which files are unusable is the parser's table (run/error_texts_test.cpp); here, that an
  // unusable one reaches the console as the fallback line, and that the current directory's
  // file is taken even with a good one on PATH.
  const std::string good = readFile(fs::path(QUERN_ERROR_TEXTS_DIR) / "ZEMTI.VRX");
  ScratchDir dir;
  writeFile(dir.path() / "ZEMTI.VRX", "QUERN ERROR TEXTS 0" + good.substr(good.find('\n')));
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "abc\n", .path = QUERN_ERROR_TEXTS_DIR});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_NE(outcome.output.find("\r\nIncompatible error file \"ZEMTI.VRX\", error # 113.\r\n" +
                                std::string(kEndText)),
            std::string::npos)
      << outcome.output;
}

TEST(ErrorTextFile, ADirectoryOfThatNameIsPassedOver) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "ZEMTI.VRX");
  const Outcome outcome = runQuernIn(dir.path(), {.typed = ""});
  EXPECT_NE(outcome.output.find(expected::fallback(94)), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace quern::e2e
