// Runs started at the same instant in one directory, racing for the report file: one goes on,
// the others end with 160, and the file left is one run's whole report.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

using expected::fallback;
using expected::kEndText;
using expected::kPrompt1;

namespace fs = std::filesystem;

constexpr int kCrowd = 12;

// Runs started at the same instant in one directory: a gate that all of them wait on opens.
class Crowd {
 public:
  Crowd(const fs::path& dir, int size, bool typedAhead) {
    int gate[2];
    if (pipe(gate) != 0) std::abort();
    for (int i = 0; i < size; ++i) {
      runs_.push_back(std::make_unique<RunningQuern>(
          dir, RunningQuern::Options{.gate = gate[0], .gateWriter = gate[1]}));
      if (typedAhead) runs_.back()->type(entriesOf(i));
    }
    close(gate[0]);
    close(gate[1]);  // all start now
  }

  static std::string entriesOf(int i) { return std::to_string(i + 2) + "\n1\n"; }
  std::vector<std::unique_ptr<RunningQuern>>& runs() { return runs_; }

 private:
  std::vector<std::unique_ptr<RunningQuern>> runs_;
};

TEST(Crowds, OfRunsHeldAtTheirFirstPromptExactlyOneIsPastTheOpening) {
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    ScratchDir dir;
    Crowd crowd(dir.path(), kCrowd, /*typedAhead=*/false);
    int passer = -1;
    for (int i = 0; i < kCrowd; ++i) {
      RunningQuern& run = *crowd.runs()[static_cast<std::size_t>(i)];
      if (run.waitFor(std::string("\r\n") + kPrompt1)) {
        EXPECT_EQ(passer, -1) << "runs " << passer << " and " << i << " both passed";
        passer = i;
      } else {
        EXPECT_EQ(run.finish(), 4);
        EXPECT_EQ(run.output(), fallback(160) + kEndText);
      }
    }
    ASSERT_NE(passer, -1);
    RunningQuern& winner = *crowd.runs()[static_cast<std::size_t>(passer)];
    winner.type(Crowd::entriesOf(passer));
    EXPECT_EQ(winner.finish(), 0);
    const Reference reference = referenceRun(Crowd::entriesOf(passer));
    EXPECT_EQ(winner.output(), reference.console);
    EXPECT_EQ(readFile(dir.path() / "Quernlog.txt"), reference.report);
  }
}

TEST(Crowds, OfRedirectedRunsEachEitherEndsWholeOrIs160) {
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    ScratchDir dir;
    Crowd crowd(dir.path(), kCrowd, /*typedAhead=*/true);
    std::vector<Reference> finished;
    for (int i = 0; i < kCrowd; ++i) {
      RunningQuern& run = *crowd.runs()[static_cast<std::size_t>(i)];
      const int status = run.finish();
      if (status == 0) {
        const Reference reference = referenceRun(Crowd::entriesOf(i));
        EXPECT_EQ(run.output(), reference.console);
        finished.push_back(reference);
      } else {
        EXPECT_EQ(status, 4);
        EXPECT_EQ(run.output(), fallback(160) + kEndText);
      }
    }
    ASSERT_FALSE(finished.empty());
    // The file at the name is whole: one successful run's report, nothing mixed in.
    const std::string left = readFile(dir.path() / "Quernlog.txt");
    EXPECT_TRUE(std::any_of(finished.begin(), finished.end(), [&](const Reference& r) {
      return r.report == left;
    })) << left;
  }
}

}  // namespace
}  // namespace quern::e2e
