// What the Windows program does the Windows way, run under wine: the report file held without
// sharing, and a link planted at its name never written through.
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

const fs::path kExamples = QUERN_EXAMPLES_DIR;

TEST(WindowsReportFile, ASecondRunWhileTheFirstHoldsItIs160AndTheFirstRunsOn) {
  ScratchDir dir;
  const fs::path report = dir.path() / "Quernlog.txt";
  RunningQuern first(dir.path(), {});
  // At its first prompt the first run holds the file it made.
  ASSERT_TRUE(first.waitFor(kPrompt1)) << first.output();

  const Outcome second = runQuernIn(dir.path(), {.typed = "7\n7\n"});
  EXPECT_EQ(second.exitStatus, 4);
  EXPECT_EQ(second.output, fallback(160) + kEndText);  // before any prompt

  first.type("5\n3\n");
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(first.output(), readFile(kExamples / "five-and-three.console"));
  EXPECT_EQ(readFile(report), readFile(kExamples / "five-and-three.report"));
}

TEST(WindowsReportFile, ALinkPlantedAtTheNameIs137AndLeftAsItIs) {
  // wine shows a POSIX link to a Windows program as the file it leads to, unmarked; the
  // program still sees that the file's own name is another.
  ScratchDir dir;
  const fs::path target = dir.path() / "precious.txt";
  writeFile(target, "precious");
  fs::create_symlink(target, dir.path() / "Quernlog.txt");
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(outcome.output, fallback(137) + kEndText);
  EXPECT_EQ(readFile(target), "precious");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "Quernlog.txt"));
}

}  // namespace
}  // namespace quern::e2e
