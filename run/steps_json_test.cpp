#include "run/steps_json.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quern {
namespace {

// The pieces one after the other. (Appending, where "a" + std::string would do: GCC 12 warns
// falsely of an overlap in that at -O3.)
std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces)
    text += piece;
  return text;
}

// A word of 32 letters: F up to the given tail.
std::string word(const std::string& tail, char sign = 'F') {
  return cat({std::string(1, sign), std::string(31 - tail.size(), 'F'), tail});
}

std::string member(const std::string& name, const std::string& value) {
  return cat({"\"", name, "\":", value});
}

std::string quoted(const std::string& text) {
  return cat({"\"", text, "\""});
}

TEST(StepsJson, EachWayOfAddingWithItsOwnMembers) {
  struct PathCase {
    const char* name;
    int first;
    int second;
    std::string sum;  // what the sum says, in order
  };
  const std::string cancelled =
      "[\"The two numbers cancel eachother out perfectly to account for a 0 resultant.\"]";
  const std::string exceeded =
      "[\"Sum excedes integer limit for 1 word representation of integer.\"]";
  const PathCase cases[] = {
      {"equal signs", 5, 3,
       cat({member("operands", cat({"[", quoted(word("TFT")), ",", quoted(word("TT")), "]"})), ",",
            member("values", "[5,3]"), ",", member("magnitudes", "[5,3]"), ",",
            member("path", quoted("equal")), ",", member("carries", quoted(word("TTTF"))), ",",
            member("result", quoted(word("TFFF"))), ",", member("resultValue", "8"), ",",
            member("messages", "[]")})},
      {"opposite signs", 5, -3,
       cat({member("values", "[5,-3]"),
            ",",
            member("magnitudes", "[5,3]"),
            ",",
            member("path", quoted("opposite")),
            ",",
            member("larger", "30"),
            ",",
            member("p", "30"),
            ",",
            member("complemented", quoted(word("TFF", 'T'))),
            ",",
            member("complementedValue", "4"),
            ",",
            member("incremented", quoted(word("TFT", 'T'))),
            ",",
            member("incrementedValue", "5"),
            ",",
            member("beforeDrop", quoted(word("TFTF"))),
            ",",
            member("beforeDropValue", "10"),
            ","})},
      {"cancel", 7, -7,
       cat({member("path", quoted("cancel")), ",", member("result", quoted(word(""))), ",",
            member("resultValue", "0"), ",", member("messages", cancelled)})},
      {"a sum out of range", 2147483647, 1, member("messages", exceeded)},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = stepsJson(stepsOf(c.first, c.second));
    const std::size_t start = json.find("\"sum\":");
    const std::string sum = json.substr(start, json.find(",\"difference\":") - start);
    EXPECT_NE(sum.find(c.sum), std::string::npos) << sum;
    EXPECT_EQ(sum.find("carries") == std::string::npos, c.first == -c.second);
  }
}

TEST(StepsJson, TheProductHasAStepForEachMultiplierPositionAndAMessageForEachOverflow) {
  const std::string json = stepsJson(stepsOf(2147483647, 2147483647));
  const std::string product = json.substr(json.find("\"product\":"));
  EXPECT_NE(
      product.find(cat({"{\"position\":32,\"partial\":", quoted(word(std::string(31, 'T')))})),
      std::string::npos);
  EXPECT_NE(product.find("{\"position\":2,"), std::string::npos);
  EXPECT_EQ(product.find("{\"position\":1,"), std::string::npos);
  std::size_t messages = 0;
  for (std::size_t at = product.find("Product excedes"); at != std::string::npos;
       at = product.find("Product excedes", at + 1)) {
    ++messages;
  }
  EXPECT_EQ(messages, 30u);
}

TEST(StepsJson, EachProductStepGivesItsPartialAndTheRunningSumInDecimal) {
  struct ProductCase {
    const char* name;
    int first;
    int second;
    std::string step;  // a step's members, from its partial's value on
  };
  const ProductCase cases[] = {
      {"-7 x 12, the first step that adds", -7, 12,
       cat({member("partialValue", "28"), ",", member("carries", quoted(word(""))), ",",
            member("carried", "false"), ",", member("beforeValue", "0")})},
      {"-7 x 12, the second", -7, 12,
       cat({member("partialValue", "56"), ",", member("carries", quoted(word("TTTFFFF"))), ",",
            member("carried", "false"), ",", member("beforeValue", "28")})},
      {"-7 x 12, what the product holds after it", -7, 12,
       cat({member("productValue", "84"), ",", member("overflowed", "false")})},
      // 2^16 moved 15 places is 2^31: all of it leaves the word.
      {"a step that leaves the word", 65536, 32768,
       cat({member("productValue", "0"), ",", member("overflowed", "true"), ",",
            member("lostValue", quoted("2147483648"))})},
  };
  for (const ProductCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = stepsJson(stepsOf(c.first, c.second));
    EXPECT_NE(json.find(c.step), std::string::npos) << json;
  }
}

TEST(StepsJson, TheRealsGiveTheirValueLeadingOneFieldsAndDroppedBits) {
  const std::string json = stepsJson(stepsOf(2147483647, 2147483647));
  // The sum 2147483646 keeps 24 significant bits; the 7 below them are dropped.
  EXPECT_NE(json.find(member("sumReal", cat({"{", member("value", "2147483646"), ",",
                                             member("leadingOne", "2"), ","}))),
            std::string::npos);
  EXPECT_NE(json.find(cat({member("exponent", quoted("TFFTTTFT")), ",",
                           member("fraction", quoted(std::string(23, 'T'))), ",",
                           member("dropped", quoted("TTTTTTF"))})),
            std::string::npos);
  // 2147483647 as a float: its lowest 7 flags dropped, the pattern stands for 2147483520.
  const std::string largest = stepsJson(stepsOf(2147483647, 0));
  EXPECT_NE(largest.find(cat({member("weight", "30"), ",", member("exponentValue", "157"), ",",
                              member("patternValue", "2147483520")})),
            std::string::npos)
      << largest;
  // A magnitude of 1 has its leading one in the last flag, of weight 0: a leading one still.
  const std::string one = stepsJson(stepsOf(1, 0));
  EXPECT_NE(
      one.find(member("sumReal", cat({"{", member("value", "1"), ",", member("leadingOne", "32"),
                                      ",", member("weight", "0"), ","}))),
      std::string::npos)
      << one;
  const std::string zero = stepsJson(stepsOf(0, 0));
  EXPECT_NE(zero.find(member("leadingOne", "null")), std::string::npos);
}

TEST(StepsJson, TodaysProcessorsGiveTwosComplementWordsAndRoundedPatterns) {
  struct TodayCase {
    const char* name;
    int first;
    int second;
    std::string today;  // what the "today" member says, in order, from some point
  };
  const std::string minusSeven = quoted(std::string(29, 'T') + "FFT");
  const TodayCase cases[] = {
      {"-7 and 12: the words and the sum", -7, 12,
       cat({member("words", cat({"[", minusSeven, ",", quoted(word("TTFF")), "]"})), ",",
            member("values", "[-7,12]"), ",", "\"sum\":{", member("word", quoted(word("TFT"))), ",",
            member("value", "5"), ",", member("overflowed", "false"), ",",
            member("carries", quoted(std::string(28, 'T') + "FFFF")), ",",
            member("carryOut", "true"), "}"})},
      {"-7 and 12: the product", -7, 12,
       cat({"\"product\":{", member("word", quoted(std::string(25, 'T') + "FTFTTFF")), ",",
            member("value", "-84"), ",", member("overflowed", "false"), "}"})},
      {"the lowest integer is that integer there", -2147483647 - 1, -1,
       cat({member("values", "[-2147483648,-1]"), ",", "\"sum\":{",
            member("word", quoted(word(std::string(31, 'T')))), ",", member("value", "2147483647"),
            ",", member("overflowed", "true")})},
      {"a sum that wraps, its carry in the sign", 2147483647, 1,
       cat({member("value", "-2147483648"), ",", member("overflowed", "true"), ",",
            member("carries", quoted(std::string(31, 'T') + "F")), ",",
            member("carryOut", "false")})},
      {"a difference: the carry in is 1", 5, 3,
       cat({"\"difference\":{", member("word", quoted(word("TF"))), ",", member("value", "2"), ",",
            member("overflowed", "false"), ",",
            member("carries", quoted(std::string(29, 'T') + "FTT")), ",",
            member("carryOut", "true"), "}"})},
      {"a tie rounded to the even one above", 16777219, 0,
       cat({"\"sumReal\":{", member("pattern", quoted("FTFFTFTTT" + std::string(21, 'F') + "TF")),
            ",", member("value", "16777220"), ",", member("error", "2"), ",",
            member("rounding", quoted("tie-up")), "}"})},
      {"rounded up into the exponent", 2147483647, 0,
       cat({"\"sumReal\":{", member("pattern", quoted("FTFFTTTTF" + std::string(23, 'F'))), ",",
            member("value", "2147483648"), ",", member("error", "128"), ",",
            member("rounding", quoted("up")), "}"})},
      {"negative: a tie to the even one below", -16777217, 0,
       cat({"\"sumReal\":{", member("pattern", quoted("TTFFTFTTT" + std::string(23, 'F'))), ",",
            member("value", "-16777216"), ",", member("error", "0"), ",",
            member("rounding", quoted("tie-down")), "}"})},
      {"exact", 5, 3, cat({member("error", "0"), ",", member("rounding", quoted("exact"))})},
  };
  for (const TodayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = stepsJson(stepsOf(c.first, c.second));
    const std::string today = json.substr(json.find("\"today\":"));
    EXPECT_NE(today.find(c.today), std::string::npos) << today;
  }
}

TEST(RunJson, AFailureWithItsUnitOrTheStepsWithTheValuesRead) {
  RunRecord failed;
  failed.failure = ErrorNumber::BadEntry;
  failed.unit = "STDIN";
  failed.record = 2;
  failed.position = 3;
  EXPECT_EQ(runJson(failed),
            cat({"{",
                 member("failure",
                        cat({"{", member("number", "113"), ",", member("unit", quoted("STDIN")),
                             ",", member("record", "2"), ",", member("position", "3"), "}"})),
                 ",", member("steps", "null"), "}"}));
  RunRecord made;
  made.steps = stepsOf(-2147483647, 5);
  const std::string json = runJson(made);
  EXPECT_EQ(json.find(cat({"{", member("failure", "null"), ",", member("steps", "{")})), 0u);
  EXPECT_NE(json.find(member("values", "[-2147483647,5]")), std::string::npos);
}

}  // namespace
}  // namespace quern
