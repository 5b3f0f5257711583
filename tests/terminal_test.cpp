// A run at a terminal, typed as a person types: the entries stand on the prompts' lines, and
// the end of the run waits for Enter.
#include <string>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "tests/terminal.h"

namespace quern::e2e {
namespace {

using expected::kEndText;
using expected::kPrompt1;
using expected::kPrompt2;

// Types 5 and 3 at the prompts, as a person does, and waits for the end of the run.
void typeFiveAndThree(Terminal& terminal) {
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor(std::string("\r\n") + kPrompt1)) << terminal.screen();
  terminal.type("5\r");
  ASSERT_TRUE(terminal.waitFor(std::string("5\n\r\n") + kPrompt2)) << terminal.screen();
  terminal.type("3\r");
  ASSERT_TRUE(terminal.waitFor(kEndText)) << terminal.screen();
}

TEST(Terminal, TypedRunWaitsForEnterThenExitsZero) {
  ScratchDir dir;
  Terminal terminal(dir.path());
  ASSERT_NO_FATAL_FAILURE(typeFiveAndThree(terminal));

  // The typed entries stand on the prompts' lines, each followed by the echoed line end and
  // the next record's own line break.
  const std::string screen = terminal.screen();
  EXPECT_EQ(screen.rfind(std::string("\r\n") + kPrompt1 + "5\n\r\n" + kPrompt2 + "3\n\r\n" +
                             "BinaryNumber1is:",
                         0),
            0u);
  EXPECT_NE(screen.find("\r\nProductasareal:"), std::string::npos);

  // It waits for Enter.
  EXPECT_TRUE(terminal.waitsForEnter());
  EXPECT_EQ(terminal.exitStatus(false), -1);
  terminal.type("\r");
  EXPECT_EQ(terminal.exitStatus(true), 0);
}

TEST(Terminal, BadEntryShowsTheFallbackOnALineOfItsOwnAndWaits) {
  ScratchDir dir;
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor(kPrompt1)) << terminal.screen();
  terminal.type("abc\r");
  ASSERT_TRUE(terminal.waitFor(kEndText)) << terminal.screen();
  // After the echoed entry line, an empty line (the closing line break), then the report.
  EXPECT_EQ(terminal.screen(), std::string("\r\n") + kPrompt1 + "abc\n\r\n" +
                                   "Cannot open error file \"ZEMTI.VRX\", error # 113.\r\n" +
                                   kEndText);
  EXPECT_TRUE(terminal.waitsForEnter());
  EXPECT_EQ(terminal.exitStatus(false), -1);
  terminal.type("\r");
  EXPECT_EQ(terminal.exitStatus(true), 4);
}

TEST(Terminal, ALongLineAtThePauseIsTakenWholeAndNothingReachesTheNextReader) {
  ScratchDir dir;
  Terminal terminal(dir.path(), /*afterwards=*/true);
  ASSERT_NO_FATAL_FAILURE(typeFiveAndThree(terminal));
  terminal.type(std::string(200, 'x') + "; echo typed at the pause\r");
  ASSERT_TRUE(terminal.waitFor("]")) << terminal.screen();
  EXPECT_TRUE(terminal.screen().ends_with("\nleft[]")) << terminal.screen();
  EXPECT_EQ(terminal.exitStatus(true), 0);
}

}  // namespace
}  // namespace quern::e2e
