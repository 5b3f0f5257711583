// Real faults of the real system: each ends the run with its number and exit status 4, and
// the report file keeps every record completed before the failure.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

using expected::fallback;
using expected::kEndText;
using expected::kPrompt1;

namespace fs = std::filesystem;

TEST(Faults, StandardOutputOnAFullDevice) {
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n", .output = Output::DevFull});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");  // no record was completed
}

TEST(Faults, StandardInputClosed) {
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.stdinClosed = true});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(outcome.output, std::string("\r\n") + kPrompt1 + "\r\n" + fallback(137) + kEndText);
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");
}

TEST(Faults, StandardOutputClosed) {
  // The report file must never take the closed descriptor's place and receive the console.
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n", .output = Output::Closed});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");
}

TEST(Faults, AReportFileThatCannotBeMadeEndsTheRunBeforeAnyPrompt) {
  // A directory at the name is one such case; what the layer leaves there is its own test's.
  ScratchDir dir;
  fs::create_directory(dir.path() / "Quernlog.txt");
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(outcome.output, fallback(137) + kEndText);
}

TEST(Faults, CurrentDirectoryRemoved) {
  if (kUnderWine) GTEST_SKIP() << "wine starts a program in another directory when its own is gone";
  ScratchDir dir;
  const fs::path gone = dir.path() / "gone";
  fs::create_directory(gone);
  // The child enters the directory, which is removed underneath it by a shell-less trick: a
  // directory removed after chdir cannot take new files.
  Command command(programUnderTest(), {}, "/nonexistent-quern-dir");
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(120);
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(121);
    const int out = open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, 1) < 0) _exit(122);
    command.exec();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(readFile(dir.path() / "out"), fallback(137) + kEndText);
}

TEST(Faults, ReportFileHeldByAnotherProcess) {
  if (kUnderWine) GTEST_SKIP() << "a POSIX lock is no hold on Windows; see the Windows tests";
  ScratchDir dir;
  const fs::path report = dir.path() / "Quernlog.txt";
  writeFile(report, "another run's report\r\n");
  const int held = open(report.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
  close(held);
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(outcome.output, fallback(160) + kEndText);
  EXPECT_EQ(readFile(report), "another run's report\r\n");
}

TEST(Faults, StandardOutputPipeWithoutReader) {
  ScratchDir dir;
  const Outcome outcome =
      runQuernIn(dir.path(), {.typed = "5\n3\n", .output = Output::PipeWithoutReader});
  EXPECT_EQ(outcome.signal, 0) << "killed by signal " << outcome.signal;
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");  // the first prompt already failed
}

TEST(Faults, FileSizeLimitZero) {
  if (kUnderWine)
    GTEST_SKIP() << "Windows has no file size limit; under wine the signal ends the run";
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n", .fileSizeLimitZero = true});
  EXPECT_EQ(outcome.signal, 0) << "killed by signal " << outcome.signal;
  EXPECT_EQ(outcome.exitStatus, 4);
  // The whole report reaches the file at its closing, which is where the write fails.
  const std::string tail = "\r\n" + fallback(125) + kEndText;
  ASSERT_GE(outcome.output.size(), tail.size());
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - tail.size()), tail);
  EXPECT_NE(outcome.output.find("Productasareal:"), std::string::npos);
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");
}

}  // namespace
}  // namespace quern::e2e
