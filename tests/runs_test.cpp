// Whole runs of the built program with redirected input: the exact bytes of standard output and
// of the report file, and the exit status.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/expected_text.h"
#include "testing/reference.h"

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

using expected::fallback;
using expected::kEndText;
using expected::kPrompt1;
using expected::kPrompt2;

namespace fs = std::filesystem;

// The texts must match the program's output byte for byte, spelling included.
constexpr const char* kSumExceedsText =
    "Sum excedes integer limit for 1 word representation of integer.";
constexpr const char* kCancelText =
    "The two numbers cancel eachother out perfectly to account for a 0 resultant.";
constexpr const char* kProductExceeds =
    "Product excedes integer limit for 1 word representation of integer.";

// A result as a sign flag and a magnitude, the way the word holds it.
struct Word {
  bool negative;
  std::int64_t magnitude;
};

// Writes all 32 bits from the top, each as " T" or " F": 5 gives 29 " F" items, then " T F T".
std::string flagItems(std::uint32_t bits) {
  std::string items;
  for (int bit = 31; bit >= 0; --bit)
    items += (bits >> bit) & 1 ? " T" : " F";
  return items;
}

std::string wordItems(Word w) {
  // The sign goes in bit 31 and the magnitude in the low 31 bits: w(-12) becomes 0x80000000 | 12.
  return flagItems((w.negative ? 0x80000000u : 0u) | static_cast<std::uint32_t>(w.magnitude));
}

std::string patternItems(Word w) {
  return flagItems(reference::floatBits({w.negative, w.magnitude}));
}

std::string integerItem(Word w) {
  char field[16];
  // Right-justified in 12 columns: -12 becomes nine spaces then "-12"; negative zero prints as 0.
  std::snprintf(field, sizeof field, "%12" PRId64, w.negative ? -w.magnitude : w.magnitude);
  return field;
}

enum class Said { Nothing, SumExceeds, Cancel };

struct RunCase {
  const char* typed;
  Word first, second;
  Said sumSaid;
  Word sum;
  Said differenceSaid;
  Word difference;
  // When the product overflows only its low 31 bits are kept: 805306368 × 3 is 0x90000000, and the
  // run expects 268435456, which is 0x10000000, with one message.
  int productSaid;  // how often the product's message is printed
  Word product;
};

// What the console and the report file receive, record by record.
struct Transcript {
  std::string console;
  std::string report;

  // A console record starts with CR LF, while a report record ends with it.
  void console1(const std::string& record) { console += "\r\n" + record; }
  void both(const std::string& record) {
    console1(record);
    report += record + "\r\n";
  }
  // The sum-exceeds text reaches both outputs, the cancel text only the console.
  void said(Said what) {
    if (what == Said::SumExceeds) both(kSumExceedsText);
    if (what == Said::Cancel) console1(kCancelText);
  }
  void block(const char* label, const char* patternLabel, Word w) {
    both(label + wordItems(w));
    both(label + integerItem(w));
    both(patternLabel + patternItems(w));
  }
};

Transcript expectedRun(const RunCase& c) {
  Transcript t;
  t.console1(kPrompt1);
  t.console1(kPrompt2);
  t.both("BinaryNumber1is:" + wordItems(c.first));
  // The second entry is written under the same "BinaryNumber1is:" label as the first, as the
  // program prints it.
  t.both("BinaryNumber1is:" + wordItems(c.second));
  t.said(c.sumSaid);
  t.block("Sum is: ", "Sum as a real: ", c.sum);
  t.said(c.differenceSaid);
  t.block("Input1-Input2: ", "In1-In2 as real:", c.difference);
  for (int i = 0; i < c.productSaid; ++i)
    t.both(kProductExceeds);
  t.block("Product is: ", "Productasareal:", c.product);
  // After the last record the console gets one more line break and then the end text.
  t.console += "\r\n";
  t.console += kEndText;
  return t;
}

constexpr Word w(std::int64_t value) {
  // For example -12 becomes {true, 12}.
  return {value < 0, value < 0 ? -value : value};
}
constexpr Word kNegativeZero{true, 0};
// The largest magnitude 31 bits can hold.
constexpr std::int64_t kMax = 2147483647;
constexpr Said kNothing = Said::Nothing;
constexpr Said kExceeds = Said::SumExceeds;
constexpr Said kCancel = Said::Cancel;

// clang-format off
const RunCase kRuns[] = {
  // typed              first          second    sum says  sum            diff says difference     product says (times), product
  {"5\n3\n",              w(5),          w(3),     kNothing, w(8),          kNothing, w(2),          0,     w(15)},
  {"7\r\n7\r\n",          w(7),          w(7),     kNothing, w(14),         kCancel,  w(0),          0,     w(49)},
  {"6\r-2\r",              w(6),          w(-2),    kNothing, w(4),          kNothing, w(8),          0,     w(-12)},
  {"0\n0\n",              w(0),          w(0),     kNothing, w(0),          kCancel,  w(0),          0,     w(0)},
  {"2147483647\n1\n",     w(kMax),       w(1),     kExceeds, w(0),          kNothing, w(kMax - 1),   0,     w(kMax)},
  {"-2147483647\n2\n",    w(-kMax),      w(2),     kNothing, w(2 - kMax),   kExceeds, w(-1),         1,     w(1 - kMax)},
  // The lowest integer has no 31-bit magnitude: it becomes negative zero.
  {"-2147483648\n1\n",    kNegativeZero, w(1),     kNothing, w(1),          kNothing, w(-1),         0,     kNegativeZero},
  {"805306368\n3\n",      w(805306368),  w(3),     kNothing, w(805306371),  kNothing, w(805306365),  1,     w(268435456)},
  {"2000000000\n0\n",     w(2000000000), w(0),     kNothing, w(2000000000), kNothing, w(2000000000), 0,     w(0)},
  {"65536\n65536\n",      w(65536),      w(65536), kNothing, w(131072),     kCancel,  w(0),          1,     w(0)},
  // Null entries keep 0; the rest of a line is never read.
  {",\n3*\n",             w(0),          w(0),     kNothing, w(0),          kCancel,  w(0),          0,     w(0)},
  {"\n  4.9 99\n\n-2.5E1,7\n", w(4),        w(-25),   kNothing, w(-21),        kNothing, w(29),         0,     w(-100)},
};
// clang-format on

TEST(Runs, ExactConsoleAndReport) {
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    ScratchDir dir;
    const Outcome outcome = runQuernIn(dir.path(), {.typed = c.typed});
    const Transcript expected = expectedRun(c);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.output, expected.console);
    EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), expected.report);
  }
}

// number is the error whose fallback line ends the run; atSecondPrompt tells whether the second
// prompt was shown first.
struct FailedEntry {
  const char* typed;
  int number;
  bool atSecondPrompt;
};

const FailedEntry kFailedEntries[] = {
    {"abc\n", 113, false},  {"12abc\n", 112, false}, {"0*5\n", 126, false},
    {"1E10\n", 174, false}, {"", 94, false},         {"\n\n  \n", 94, false},
    {"5\nx\n", 113, true},  {"5\n", 94, true},       {"5\n2147483648\n", 174, true},
};

TEST(Runs, FailedEntriesEndTheRun) {
  for (const FailedEntry& f : kFailedEntries) {
    SCOPED_TRACE(testing::PrintToString(std::string(f.typed)));
    ScratchDir dir;
    const Outcome outcome = runQuernIn(dir.path(), {.typed = f.typed});
    // The expected console is the prompts shown, then the fallback line, then the end text.
    std::string expected = std::string("\r\n") + kPrompt1;
    if (f.atSecondPrompt) expected += std::string("\r\n") + kPrompt2;
    expected += "\r\n" + fallback(f.number) + kEndText;
    EXPECT_EQ(outcome.exitStatus, 4);
    EXPECT_EQ(outcome.output, expected);
    // The report file is made before the first prompt, so it exists even though no record was
    // completed.
    EXPECT_TRUE(fs::exists(dir.path() / "Quernlog.txt"));
    EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");
  }
}

TEST(Runs, AnOldReportIsReplacedAndTwoRunsLeaveOnlyTheSecond) {
  ScratchDir dir;
  // A 10000-byte file stands in the way; it must be replaced, not appended to.
  writeFile(dir.path() / "Quernlog.txt", std::string(10000, 'o'));
  const Outcome first = runQuernIn(dir.path(), {.typed = "5\n3\n"});
  ASSERT_EQ(first.exitStatus, 0);
  const Outcome second = runQuernIn(dir.path(), {.typed = "7\n7\n"});
  ASSERT_EQ(second.exitStatus, 0);
  // kRuns[1] typed "7\r\n7\r\n"; its expected report serves for "7\n7\n" as well, since the inputs
  // differ only in line ends.
  const RunCase& sevens = kRuns[1];
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), expectedRun(sevens).report);
}

TEST(Runs, RedirectedInputNeverWaitsAtTheEnd) {
  // Input from a pipe that stays open: a run that waited for Enter would never end.
  ScratchDir dir;
  // The input pipe stays open until endInput or finish, so the program never sees end of file
  // after the two entries.
  RunningQuern run(dir.path(), {});
  run.type("5\n3\n");
  EXPECT_TRUE(run.endsByItself()) << run.output();
  EXPECT_EQ(run.output(), expectedRun(kRuns[0]).console);
  EXPECT_EQ(run.finish(), 0);
}

TEST(Runs, ArgumentsAreIgnored) {
  ScratchDir plain;
  ScratchDir withArguments;
  // Runs in separate directories so each writes its own report file.
  const Outcome a = runQuernIn(plain.path(), {.typed = "5\n3\n"});
  const Outcome b =
      runQuernIn(withArguments.path(), {.typed = "5\n3\n", .arguments = {"--help", "x"}});
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(b.exitStatus, 0);
}

}  // namespace
}  // namespace quern::e2e
