// The example sessions that the guide to reading the output quotes: each is run, and its
// console, report file and exit status must be what the example files hold, byte for byte.
// Without a NAME.texts file a session runs where no error texts are found.
#include <string>

#include <gtest/gtest.h>

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Examples, EachSessionIsWhatTheProgramWrites) {
  int sessions = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(QUERN_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".typed") continue;
    fs::path example = entry.path();
    SCOPED_TRACE(example.stem().string());
    ++sessions;
    ScratchDir dir;
    // A session with a .texts file beside it runs with the error texts on PATH.
    Launch launch{.typed = readFile(example)};
    if (fs::exists(fs::path(example).replace_extension(".texts"))) {
      launch.path = QUERN_ERROR_TEXTS_DIR;
    }
    const Outcome outcome = runQuernIn(dir.path(), launch);
    EXPECT_EQ(outcome.output, readFile(example.replace_extension(".console")));
    EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"),
              readFile(example.replace_extension(".report")));
    EXPECT_EQ(std::to_string(outcome.exitStatus) + "\n",
              readFile(example.replace_extension(".status")));
  }
  EXPECT_GT(sessions, 0) << "no example found in " << QUERN_EXAMPLES_DIR;
}

}  // namespace
}  // namespace quern::e2e
