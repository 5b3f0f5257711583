// Whole runs of the built program with redirected input: the exact bytes of standard output and
// of the report file, and the exit status.
#include <bit>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt1 = "Enter the first number within integer range: ";
constexpr const char* kPrompt2 = "Enter the second number within integer range: ";
constexpr const char* kEndText = "\nProgram completed\nPress Enter to Continue.";
constexpr const char* kSumExceeds =
    "Sum excedes integer limit for 1 word representation of integer.";
constexpr const char* kCancel =
    "The two numbers cancel eachother out perfectly to account for a 0 resultant.";
constexpr const char* kProductExceeds =
    "Product excedes integer limit for 1 word representation of integer.";

// A result as a sign flag and a magnitude, the way the word holds it.
struct Word {
  bool negative;
  std::int64_t magnitude;
};

std::string flagItems(std::uint32_t bits) {
  std::string items;
  for (int bit = 31; bit >= 0; --bit)
    items += (bits >> bit) & 1 ? " T" : " F";
  return items;
}

std::string wordItems(Word w) {
  return flagItems((w.negative ? 0x80000000u : 0u) | static_cast<std::uint32_t>(w.magnitude));
}

// The processor's own single-precision conversion, truncated.
std::string patternItems(Word w) {
  const int saved = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  volatile std::int64_t magnitude = w.magnitude;
  float value = static_cast<float>(magnitude);
  std::fesetround(saved);
  return flagItems(std::bit_cast<std::uint32_t>(w.negative ? -value : value));
}

std::string integerItem(Word w) {
  char field[16];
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
  int productSaid;  // how often the product's message is printed
  Word product;
};

// What the console and the report file receive, record by record.
struct Transcript {
  std::string console;
  std::string report;

  void console1(const std::string& record) { console += "\r\n" + record; }
  void both(const std::string& record) {
    console1(record);
    report += record + "\r\n";
  }
  void said(Said what) {
    if (what == Said::SumExceeds) both(kSumExceeds);
    if (what == Said::Cancel) console1(kCancel);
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
  t.both("BinaryNumber1is:" + wordItems(c.second));
  t.said(c.sumSaid);
  t.block("Sum is: ", "Sum as a real: ", c.sum);
  t.said(c.differenceSaid);
  t.block("Input1-Input2: ", "In1-In2 as real:", c.difference);
  for (int i = 0; i < c.productSaid; ++i)
    t.both(kProductExceeds);
  t.block("Product is: ", "Productasareal:", c.product);
  t.console += "\r\n";
  t.console += kEndText;
  return t;
}

constexpr std::int64_t kMax = 2147483647;

const RunCase kRuns[] = {
    {"5\n3\n",
     {false, 5},
     {false, 3},
     Said::Nothing,
     {false, 8},
     Said::Nothing,
     {false, 2},
     0,
     {false, 15}},
    {"7\r\n7\r\n",
     {false, 7},
     {false, 7},
     Said::Nothing,
     {false, 14},
     Said::Cancel,
     {false, 0},
     0,
     {false, 49}},
    {"0\n0\n",
     {false, 0},
     {false, 0},
     Said::Nothing,
     {false, 0},
     Said::Cancel,
     {false, 0},
     0,
     {false, 0}},
    {"2147483647\n1\n",
     {false, kMax},
     {false, 1},
     Said::SumExceeds,
     {false, 0},
     Said::Nothing,
     {false, kMax - 1},
     0,
     {false, kMax}},
    {"-2147483647\n2\n",
     {true, kMax},
     {false, 2},
     Said::Nothing,
     {true, kMax - 2},
     Said::SumExceeds,
     {true, 1},
     1,
     {true, kMax - 1}},
    // The lowest integer has no 31-bit magnitude: it becomes negative zero.
    {"-2147483648\n1\n",
     {true, 0},
     {false, 1},
     Said::Nothing,
     {false, 1},
     Said::Nothing,
     {true, 1},
     0,
     {true, 0}},
    {"805306368\n3\n",
     {false, 805306368},
     {false, 3},
     Said::Nothing,
     {false, 805306371},
     Said::Nothing,
     {false, 805306365},
     1,
     {false, 268435456}},
    {"2000000000\n0\n",
     {false, 2000000000},
     {false, 0},
     Said::Nothing,
     {false, 2000000000},
     Said::Nothing,
     {false, 2000000000},
     0,
     {false, 0}},
    {"65536\n65536\n",
     {false, 65536},
     {false, 65536},
     Said::Nothing,
     {false, 131072},
     Said::Cancel,
     {false, 0},
     1,
     {false, 0}},
    // Null entries keep 0; the rest of a line is never read.
    {",\n3*\n",
     {false, 0},
     {false, 0},
     Said::Nothing,
     {false, 0},
     Said::Cancel,
     {false, 0},
     0,
     {false, 0}},
    {"\n  4.9 99\n\n-2.5E1,7\n",
     {false, 4},
     {true, 25},
     Said::Nothing,
     {true, 21},
     Said::Nothing,
     {false, 29},
     0,
     {true, 100}},
};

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

TEST(Runs, EveryRecordFitsEightyColumns) {
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "-2147483647\n-2147483647\n"});
  const std::string report = readFile(dir.path() / "Quernlog.txt");
  std::size_t longest = 0;
  for (std::size_t start = 0, end; (end = report.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    longest = std::max(longest, end - start);
  }
  EXPECT_EQ(longest, 80u);
  EXPECT_EQ(outcome.exitStatus, 0);
}

std::string fallback(int number) {
  return std::string("Cannot open error file \"ZEMTI.VRX\", error # ") + std::to_string(number) +
         ".\r\n";
}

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
    std::string expected = std::string("\r\n") + kPrompt1;
    if (f.atSecondPrompt) expected += std::string("\r\n") + kPrompt2;
    expected += "\r\n" + fallback(f.number) + kEndText;
    EXPECT_EQ(outcome.exitStatus, 4);
    EXPECT_EQ(outcome.output, expected);
    EXPECT_TRUE(fs::exists(dir.path() / "Quernlog.txt"));
    EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), "");
  }
}

TEST(Runs, AnOldReportIsReplacedAndTwoRunsLeaveOnlyTheSecond) {
  ScratchDir dir;
  writeFile(dir.path() / "Quernlog.txt", std::string(10000, 'o'));
  const Outcome first = runQuernIn(dir.path(), {.typed = "5\n3\n"});
  ASSERT_EQ(first.exitStatus, 0);
  const Outcome second = runQuernIn(dir.path(), {.typed = "7\n7\n"});
  ASSERT_EQ(second.exitStatus, 0);
  RunCase sevens = kRuns[1];
  EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), expectedRun(sevens).report);
}

TEST(Runs, ArgumentsAreIgnored) {
  ScratchDir plain;
  ScratchDir withArguments;
  const Outcome a = runQuernIn(plain.path(), {.typed = "5\n3\n"});
  const Outcome b =
      runQuernIn(withArguments.path(), {.typed = "5\n3\n", .arguments = {"--help", "x"}});
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(b.exitStatus, 0);
}

}  // namespace
}  // namespace quern::e2e
