// The guide to reading the output, held to what the program prints: every session it quotes is
// the example's console, and every group of flags it quotes stands in some example's output and
// is worth what the text says it is worth.
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

namespace fs = std::filesystem;

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string trimmedLines(const std::string& text) {
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

// Every example's console as a terminal shows it, lines ended by LF.
std::string allConsoles() {
  std::string all;
  for (const fs::directory_entry& entry : fs::directory_iterator(QUERN_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".console")
      all += withoutCarriageReturns(readFile(entry.path()));
  }
  return all;
}

TEST(Guide, QuotesEachSessionAsTheProgramWritesIt) {
  const std::string guide = readFile(QUERN_GUIDE);
  const std::regex named("`examples/([a-z-]+)`");
  int quoted = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = guide.find("\n```\n", at);
    if (open == std::string::npos) break;
    const std::size_t close = guide.find("\n```\n", open + 5);
    ASSERT_NE(close, std::string::npos) << "a session is not closed";
    // The example a session quotes is the last one named before it.
    const std::string before = guide.substr(0, open);
    std::string example;
    for (std::sregex_iterator it(before.begin(), before.end(), named), end; it != end; ++it) {
      example = (*it)[1];
    }
    SCOPED_TRACE(example);
    ASSERT_FALSE(example.empty()) << "a session names no example";
    const fs::path console = fs::path(QUERN_EXAMPLES_DIR) / (example + ".console");
    EXPECT_EQ(guide.substr(open + 5, close - open - 5) + "\n",
              trimmedLines(withoutCarriageReturns(readFile(console))) + "\n");
    ++quoted;
    at = close + 5;
  }
  EXPECT_GT(quoted, 0);
}

TEST(Guide, EveryFlagGroupStandsInTheOutputAndIsWorthWhatItSays) {
  const std::string guide = readFile(QUERN_GUIDE);
  const std::string consoles = allConsoles();
  // A group: at least two flags, perhaps ended by " ..."; perhaps followed by its worth, as
  // "is 10000010 in binary, 130" or "= 157", the bits and the number both checked.
  const std::regex group(
      "`([TF](?: [TF])+)(?: \\.\\.\\.)?`"
      "(?:\\s+is\\s+([01]+)\\s+in\\s+binary,\\s+([0-9]+)|\\s+=\\s+([0-9]+))?");
  int groups = 0;
  for (std::sregex_iterator it(guide.begin(), guide.end(), group), end; it != end; ++it) {
    const std::string flags = (*it)[1];
    SCOPED_TRACE(flags);
    ++groups;
    EXPECT_NE(consoles.find(flags), std::string::npos) << "no example shows these flags";
    std::string bits;
    for (const char flag : flags) {
      if (flag != ' ') bits += flag == 'T' ? '1' : '0';
    }
    if ((*it)[2].matched) {
      EXPECT_EQ((*it)[2].str(), bits);
    }
    const std::string worth = (*it)[3].matched ? (*it)[3] : (*it)[4];
    if (worth.empty()) continue;
    const std::uint64_t value = std::stoull(bits, nullptr, 2);
    EXPECT_EQ(std::to_string(value), worth);
  }
  EXPECT_GT(groups, 0);
}

}  // namespace
}  // namespace quern::e2e
