#include "run/steps_json.h"

#include <string>

#include <gtest/gtest.h>

namespace quern {
namespace {

// A word of 32 letters: F up to the given tail.
std::string word(const std::string& tail, char sign = 'F') {
  return sign + std::string(31 - tail.size(), 'F') + tail;
}

std::string member(const std::string& name, const std::string& value) {
  return "\"" + name + "\":" + value;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

TEST(StepsJson, EachWayOfAddingWithItsOwnMembers) {
  struct PathCase {
    const char* name;
    int first;
    int second;
    std::string sum;  // what the sum says, in order
  };
  const PathCase cases[] = {
      {"equal signs", 5, 3,
       member("operands", "[" + quoted(word("TFT")) + "," + quoted(word("TT")) + "]") + "," +
           member("path", quoted("equal")) + "," + member("carries", quoted(word("TTTF"))) + "," +
           member("result", quoted(word("TFFF"))) + "," + member("messages", "[]")},
      {"opposite signs", 5, -3,
       member("path", quoted("opposite")) + "," + member("larger", "30") + "," + member("p", "30") +
           "," + member("complemented", quoted(word("TFF", 'T'))) + "," +
           member("incremented", quoted(word("TFT", 'T'))) + "," +
           member("beforeDrop", quoted(word("TFTF"))) + ","},
      {"cancel", 7, -7,
       member("path", quoted("cancel")) + "," + member("result", quoted(word(""))) + "," +
           member("messages",
                  "[\"The two numbers cancel eachother out perfectly to account for a 0 "
                  "resultant.\"]")},
      {"a sum out of range", 2147483647, 1,
       member("messages", "[\"Sum excedes integer limit for 1 word representation of integer.\"]")},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = stepsJson(stepsOf(c.first, c.second));
    const std::string sum = json.substr(json.find("\"sum\":"), json.find(",\"difference\":"));
    EXPECT_NE(sum.find(c.sum), std::string::npos) << sum;
    EXPECT_EQ(sum.find("carries") == std::string::npos, c.first == -c.second);
  }
}

TEST(StepsJson, TheProductHasAStepForEachMultiplierPositionAndAMessageForEachOverflow) {
  const std::string json = stepsJson(stepsOf(2147483647, 2147483647));
  const std::string product = json.substr(json.find("\"product\":"));
  EXPECT_NE(product.find("{\"position\":32,\"partial\":" + quoted(word(std::string(31, 'T')))),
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

TEST(StepsJson, TheRealsGiveTheirValueLeadingOneFieldsAndDroppedBits) {
  const std::string json = stepsJson(stepsOf(2147483647, 2147483647));
  // The sum 2147483646 keeps 24 significant bits; the 7 below them are dropped.
  EXPECT_NE(json.find(member("sumReal", "{" + member("value", "2147483646") + "," +
                                            member("leadingOne", "2") + ",")),
            std::string::npos);
  EXPECT_NE(json.find(member("exponent", quoted("TFFTTTFT")) + "," +
                      member("fraction", quoted(std::string(23, 'T'))) + "," +
                      member("dropped", quoted("TTTTTTF"))),
            std::string::npos);
  const std::string zero = stepsJson(stepsOf(0, 0));
  EXPECT_NE(zero.find(member("leadingOne", "null")), std::string::npos);
}

}  // namespace
}  // namespace quern
