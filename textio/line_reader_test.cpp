/*
 * Checks LineReader against a FakeOs that hands out given input in pieces of a chosen size: what
 * it yields for every kind of line end split at every point, its line and column counts, and that
 * a read failure keeps being reported.
 */
#include "textio/line_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/failing_os.h"
#include "testing/fake_os.h"

namespace quern {
namespace {

// Everything the reader yields, a line end shown as "|" and the end of input as "$".
std::string yields(const std::string& input, std::size_t piece) {
  FakeOs os;
  os.input = input;
  os.piece = piece;
  LineReader reader(os);
  std::string seen;
  // The guard stops a reader that never reaches the end of input, and the result then ends in
  // "..." after what it yielded.
  for (int guard = 0; guard < 1000; ++guard) {
    const int c = reader.peek();
    if (c == LineReader::kEndOfInput) return seen + "$";
    seen += c == LineReader::kEndOfLine ? '|' : static_cast<char>(c);
    reader.advance();
  }
  return seen + "...";
}

TEST(LineReader, LineEndsWhereverThePiecesSplitThem) {
  struct LineCase {
    const char* input;
    const char* seen;
  };
  const LineCase cases[] = {
      {"a\r\nb\r\n", "a|b|$"}, {"a\nb\n", "a|b|$"},    {"a\rb\r", "a|b|$"},
      {"a\r\rb", "a||b$"},     {"a\n\rb", "a||b$"},    {"a\r\n\nb", "a||b$"},
      {"\r\n\r\n", "||$"},     {"ab", "ab$"},          {"", "$"},
      {"a\n\r\n", "a||$"},     {"\t x\r\n", "\t x|$"},
  };
  for (const LineCase& c : cases) {
    // Pieces of 1 to 4 bytes split each CR LF, and the longer inputs, at each possible place.
    for (std::size_t piece = 1; piece <= 4; ++piece) {
      SCOPED_TRACE(testing::Message()
                   << testing::PrintToString(std::string(c.input)) << " in pieces of " << piece);
      EXPECT_EQ(yields(c.input, piece), c.seen);
    }
  }
}

TEST(LineReader, CountsLinesAndColumns) {
  FakeOs os;
  os.input = "ab\r\ncd";
  LineReader reader(os);
  EXPECT_EQ(reader.line(), 1);
  reader.advance();
  reader.advance();
  EXPECT_EQ(reader.column(), 2);
  reader.advance();  // the line end
  EXPECT_EQ(reader.line(), 2);
  EXPECT_EQ(reader.column(), 0);
  EXPECT_EQ(reader.peek(), 'c');
}

TEST(LineReader, AReadFailureStays) {
  FakeOs fake;
  fake.input = "abc";
  fake.piece = 1;
  // With one-byte pieces, 'a' comes from the first read and the failing read follows; advance past
  // a failure takes nothing.
  FailingOs os(fake, {.call = OsCall::Read, .nth = 2});
  LineReader reader(os);
  EXPECT_EQ(reader.peek(), 'a');
  reader.advance();
  EXPECT_EQ(reader.peek(), LineReader::kReadFailed);
  reader.advance();
  EXPECT_EQ(reader.peek(), LineReader::kReadFailed);
}

}  // namespace
}  // namespace quern
