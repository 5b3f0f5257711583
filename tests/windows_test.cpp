// What the Windows program does the Windows way, run under wine: the report file held without
// sharing, a link planted at its name never written through, names beyond ASCII, and the pause
// at a console.
#include <string>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "tests/quern_process.h"
#include "tests/terminal.h"

namespace quern::e2e {
namespace {

using expected::fallback;
using expected::kEndText;
using expected::kPrompt1;
using expected::kPrompt2;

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

TEST(WindowsReportFile, ALinkWineDoesNotMarkIs137AndWhatItLeadsToIsLeftAlone) {
  // wine shows a POSIX link to a Windows program as the file it leads to, unmarked, so the
  // program cannot delete the link alone; it sees that the whole path of what it opened is
  // another, and touches nothing. A target named like the report, in another folder, too.
  for (const char* target : {"precious.txt", "other/Quernlog.txt"}) {
    SCOPED_TRACE(target);
    ScratchDir dir;
    fs::create_directory(dir.path() / "other");
    writeFile(dir.path() / target, "precious");
    fs::create_symlink(dir.path() / target, dir.path() / "Quernlog.txt");
    const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
    EXPECT_EQ(outcome.exitStatus, 4);
    EXPECT_EQ(outcome.output, fallback(137) + kEndText);
    EXPECT_EQ(readFile(dir.path() / target), "precious");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "Quernlog.txt"));
  }
}

TEST(WindowsPath, AQuotedEntryIsUsedWithoutItsQuotes) {
  // Quotes let a Windows PATH entry hold a ';'.
  ScratchDir scratch;
  const fs::path texts = scratch.path() / "texts;here";
  fs::create_directories(texts);
  fs::copy_file(fs::path(QUERN_ERROR_TEXTS_DIR) / "ZEMTI.VRX", texts / "ZEMTI.VRX");
  ScratchDir work;
  const Outcome outcome =
      runQuernIn(work.path(), {.typed = "abc\n", .path = "\"" + texts.string() + "\""});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_NE(outcome.output.find("\r\nQuern error 113: "), std::string::npos) << outcome.output;
}

TEST(WindowsNames, FoldersWithNamesBeyondAsciiWorkAsAnyOther) {
  // Windows gives such names in wide characters; the program must not squeeze them through a
  // code page.
  ScratchDir scratch;
  const fs::path texts = scratch.path() / "Zo\xc3\xab's \xe6\x96\x87\xe5\xad\x97";
  const fs::path work = scratch.path() / "Cl\xc3\xa9ment";
  fs::create_directories(texts);
  fs::create_directories(work);
  fs::copy_file(fs::path(QUERN_ERROR_TEXTS_DIR) / "ZEMTI.VRX", texts / "ZEMTI.VRX");
  const Outcome outcome =
      runQuernIn(work, {.typed = "5\nabc\n", .path = "/nonexistent:" + texts.string()});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_NE(outcome.output.find("\r\nQuern error 113: "), std::string::npos) << outcome.output;
  EXPECT_TRUE(fs::exists(work / "Quernlog.txt"));
}

std::string withoutLastBlank(std::string text) {
  if (text.ends_with(' ')) text.pop_back();
  return text;
}

TEST(WindowsConsole, ATypedRunWaitsForEnterAndItsReportIsExact) {
  ScratchDir dir;
  Terminal console(dir.path());
  ASSERT_TRUE(console.started());
  // wine draws a line's trailing blank as a cursor move.
  ASSERT_TRUE(console.waitFor(withoutLastBlank(kPrompt1))) << console.screen();
  console.type("5\r");
  ASSERT_TRUE(console.waitFor(withoutLastBlank(kPrompt2))) << console.screen();
  console.type("3\r");
  ASSERT_TRUE(console.waitFor("Press Enter to Continue.")) << console.screen();
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), readFile(kExamples / "five-and-three.report"));

  EXPECT_TRUE(console.waitsForEnter()) << console.screen();
  EXPECT_EQ(console.exitStatus(false), -1);
  console.type("\r");
  EXPECT_EQ(console.exitStatus(true), 0);
}

TEST(WindowsConsole, ABadEntryShowsItsReportAndWaitsForEnterToo) {
  ScratchDir dir;
  Terminal console(dir.path());
  ASSERT_TRUE(console.started());
  ASSERT_TRUE(console.waitFor(withoutLastBlank(kPrompt1))) << console.screen();
  console.type("abc\r");
  ASSERT_TRUE(console.waitFor("Cannot open error file \"ZEMTI.VRX\", error # 113."))
      << console.screen();
  ASSERT_TRUE(console.waitFor("Press Enter to Continue.")) << console.screen();

  EXPECT_TRUE(console.waitsForEnter()) << console.screen();
  EXPECT_EQ(console.exitStatus(false), -1);
  console.type("\r");
  EXPECT_EQ(console.exitStatus(true), 4);
}

}  // namespace
}  // namespace quern::e2e
