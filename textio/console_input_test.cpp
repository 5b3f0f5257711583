#include "textio/console_input.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "testing/failing_os.h"
#include "testing/fake_os.h"

namespace quern {
namespace {

struct Value {
  std::int32_t v;
};
struct Null {};
struct Failure {
  int number;
};
using Expect = std::variant<Value, Null, Failure>;

struct EntryCase {
  std::string_view typed;
  Expect expect;
};

constexpr std::int32_t kUntouched = 77;

const EntryCase kEntries[] = {
    {"  42\r\n", Value{42}},
    {"+42\r\n", Value{42}},
    {"42,\r\n", Value{42}},
    {"42 99\r\n", Value{42}},
    {"1,000\r\n", Value{1}},
    {"3*42\r\n", Value{42}},
    {"4.9\r\n", Value{4}},
    {"-4.9\r\n", Value{-4}},
    {"1E3\r\n", Value{1000}},
    {"2.5d1\r\n", Value{25}},
    {"2147483647\r\n", Value{2147483647}},
    {"-2147483648\r\n", Value{-2147483647 - 1}},
    {"2147483648\r\n", Failure{174}},
    {"1E10\r\n", Failure{174}},
    {"2147483647.5\r\n", Failure{174}},
    {"-2147483648.5\r\n", Failure{174}},
    {"-2147483648.0\r\n", Value{-2147483647 - 1}},
    {",\r\n", Null{}},
    {"/\r\n", Null{}},
    {"3*\r\n", Null{}},
    {"3* 5\r\n", Null{}},
    {"3*,\r\n", Null{}},
    {"\r\n\r\n  \t\r\n7\r\n", Value{7}},
    {"abc\r\n", Failure{113}},
    {"-\r\n", Failure{113}},
    {".\r\n", Failure{113}},
    {"E5\r\n", Failure{113}},
    {"+-5\r\n", Failure{113}},
    {"12abc\r\n", Failure{112}},
    {"1.5.3\r\n", Failure{112}},
    {"0*5\r\n", Failure{126}},
    {"000*5\r\n", Failure{126}},
    {"", Failure{94}},
    {"\r\n  \r\n", Failure{94}},
    // Exponents: a sign right after the digits begins one; an empty one counts as 0.
    {"1+5\r\n", Value{100000}},
    {"25-1\r\n", Value{2}},
    {"1.+5\r\n", Failure{112}},
    {"7E\r\n", Value{7}},
    {"7e+\r\n", Value{7}},
    {".5\r\n", Value{0}},
    {"-.5\r\n", Value{0}},
    {"5.\r\n", Value{5}},
    {"1.5E1.\r\n", Failure{112}},
    {"1E2E3\r\n", Failure{112}},
    {"12345678901234567890E-10\r\n", Value{1234567890}},
    {"0.000000000000000000000000001E27\r\n", Value{1}},
    // Huge exponents never overflow: zero stays zero, tiny values truncate to zero.
    {"0E999999999999999999999999999\r\n", Value{0}},
    {"5E999999999999999999999999999\r\n", Failure{174}},
    {"5E-999999999999999999999999999\r\n", Value{0}},
    {"-5E-999999999999999999999999999\r\n", Value{0}},
    // The 30-character limits.
    {"000000000000000000000000000042\r\n", Value{42}},
    {"0000000000000000000000000000042\r\n", Failure{113}},
    {"+00000000000000000000000000042\r\n", Value{42}},
    {"+000000000000000000000000000042\r\n", Failure{113}},
    {"0000000000000000000000000000042*5\r\n", Failure{113}},
    {"1E+00000000000000000000000000001\r\n", Value{10}},
    {"1E+000000000000000000000000000001\r\n", Failure{113}},
    {"0.000000000000000000000000000042\r\n", Failure{113}},
    {"0.00000000000000000000000000042\r\n", Value{0}},
    // Numbers in the order met: 126 before 113 before 174 before 112.
    {"0*abc\r\n", Failure{126}},
    {"5*x\r\n", Failure{113}},
    {"5*1E10x\r\n", Failure{174}},
    {"3*0*5\r\n", Failure{112}},
    {"9999999999x\r\n", Failure{174}},
    // Exact decimal arithmetic: no rounding moves a value onto the next integer or past a bound.
    {"4.99999999999999999999\r\n", Value{4}},
    {"2147483647.999999999999\r\n", Failure{174}},
    {"2147483646.999999999999\r\n", Value{2147483646}},
    // Line ends: LF alone, CR LF and a lone CR all end a line.
    {"5\n", Value{5}},
    {"5\r", Value{5}},
    {"\n\n5\n", Value{5}},
    {"\r\r5\r", Value{5}},
    {"5", Value{5}},
    // Separators and ordinary characters.
    {"5\t9\r\n", Value{5}},
    {"\t5\r\n", Value{5}},
    {"5/\r\n", Value{5}},
    {std::string_view("5\0\r\n", 4), Failure{112}},
    {std::string_view("\0\r\n", 3), Failure{113}},
    {"5\f\r\n", Failure{112}},
};

Expect readOne(std::string_view typed) {
  FakeOs os;
  os.input = std::string(typed);
  ConsoleInput input(os);
  std::int32_t target = kUntouched;
  const Status status = input.readInteger(&target);
  if (!status.ok()) return Failure{static_cast<int>(status.number())};
  if (target == kUntouched) return Null{};
  return Value{target};
}

std::string describe(const Expect& e) {
  if (const auto* v = std::get_if<Value>(&e)) return "value " + std::to_string(v->v);
  if (const auto* f = std::get_if<Failure>(&e)) return "failure " + std::to_string(f->number);
  return "null";
}

TEST(ReadConsoleInteger, Entries) {
  for (const EntryCase& c : kEntries) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    EXPECT_EQ(describe(readOne(c.typed)), describe(c.expect));
  }
}

// Reads entries one after another from the input; each read must succeed.
std::vector<std::int32_t> readEntries(FakeOs& os, int count) {
  ConsoleInput input(os);
  std::vector<std::int32_t> values;
  for (int i = 0; i < count; ++i) {
    std::int32_t target = 0;
    EXPECT_TRUE(input.readInteger(&target).ok()) << "entry " << i + 1;
    values.push_back(target);
  }
  return values;
}

TEST(ReadConsoleInteger, SecondReadBeginsOnTheNextLine) {
  FakeOs os;
  os.input = "5 6 7\n,8\n9\n";
  // The second is null: the 8 after the comma is discarded with the rest of the line.
  EXPECT_EQ(readEntries(os, 3), (std::vector<std::int32_t>{5, 0, 9}));
}

TEST(ReadConsoleInteger, PiecesSplitAnywhere) {
  // Every piece size splits the input at another place, CR LF pairs included.
  const std::string typed = "\r\n  12\r\n\r\n-34\r\n";
  for (std::size_t piece = 1; piece <= typed.size(); ++piece) {
    SCOPED_TRACE(piece);
    FakeOs os;
    os.input = typed;
    os.piece = piece;
    EXPECT_EQ(readEntries(os, 2), (std::vector<std::int32_t>{12, -34}));
  }
}

TEST(ReadConsoleInteger, LineLongerThanAPieceIsDiscardedWhole) {
  FakeOs os;
  os.input = "5" + std::string(20000, ' ') + "x\n6\n";
  EXPECT_EQ(readEntries(os, 2), (std::vector<std::int32_t>{5, 6}));
}

TEST(ReadConsoleInteger, AsksForNoLineBeforeItNeedsOne) {
  // A console delivers a line per read; reading ahead would wait for a line not yet typed.
  FakeOs os;
  os.input = "5\r\n3\r\n";
  os.piece = 3;
  ConsoleInput input(os);
  std::int32_t a = 0;
  ASSERT_TRUE(input.readInteger(&a).ok());
  EXPECT_EQ(os.readCalls(), 1);
  ASSERT_TRUE(input.readInteger(&a).ok());
  EXPECT_EQ(os.readCalls(), 2);
  EXPECT_EQ(a, 3);
}

TEST(ReadConsoleInteger, Faults) {
  {
    FakeOs os;
    os.inputOpen = false;
    ConsoleInput input(os);
    std::int32_t target = 0;
    EXPECT_EQ(input.readInteger(&target).number(), ErrorNumber::CannotOpen);
  }
  {
    FakeOs fake;
    fake.input = "\r\n42\r\n";
    fake.piece = 2;
    FailingOs os(fake, {.call = OsCall::Read, .nth = 2});
    ConsoleInput input(os);
    std::int32_t target = 0;
    EXPECT_EQ(input.readInteger(&target).number(), ErrorNumber::ReadFailed);
  }
}

TEST(ReadConsoleInteger, FailureNamesTheLineAndColumn) {
  FakeOs os;
  os.input = "\r\n  12abc\r\n";
  ConsoleInput input(os);
  std::int32_t target = 0;
  const Status status = input.readInteger(&target);
  ASSERT_EQ(status.number(), ErrorNumber::NotSeparated);
  ASSERT_TRUE(status.unit());
  EXPECT_EQ(status.unit()->fileName, "STDIN");
  EXPECT_EQ(status.unit()->designation, "*");
  EXPECT_EQ(status.unit()->record, 2);
  EXPECT_EQ(status.unit()->position, 5);
}

}  // namespace
}  // namespace quern
