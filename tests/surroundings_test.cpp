// Hostile surroundings, against the real system: runs racing for the report file, holds of
// every kind, names planted at the report's name, odd things named like the error-text file,
// and standard streams left non-blocking.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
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

const std::string kHeldText = "another run's report\r\n";

// What a run in a fresh directory writes for the entries: the bytes the others are held to.
struct Reference {
  std::string console;
  std::string report;
};

// Each is run once and kept.
const Reference& referenceRun(const std::string& typed) {
  static std::map<std::string, Reference> made;
  if (const auto found = made.find(typed); found != made.end()) return found->second;
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.typed = typed});
  EXPECT_EQ(outcome.exitStatus, 0);
  return made[typed] = {outcome.output, readFile(dir.path() / "Quernlog.txt")};
}

// Makes a path belong to the user unprivileged runs become, when the tests run as root.
void giveToNobody(const fs::path& path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
}

enum class Hold { Flock, RecordLock, Lockf, OpenFileDescriptionLock };

bool take(int fd, Hold hold) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  switch (hold) {
    case Hold::Flock:
      return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case Hold::RecordLock:
      return fcntl(fd, F_SETLK, &range) == 0;
    case Hold::Lockf:
      return lockf(fd, F_TLOCK, 0) == 0;
    case Hold::OpenFileDescriptionLock:
      return fcntl(fd, F_OFD_SETLK, &range) == 0;
  }
  return false;
}

// Another program holding a file, from a process of its own, until the object goes.
class Holder {
 public:
  Holder(const fs::path& file, Hold hold) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(file.c_str(), O_RDWR);
      const char held = fd >= 0 && take(fd, hold) ? 'y' : 'n';
      char ignored = 0;
      if (write(ready[1], &held, 1) != 1 || read(release[0], &ignored, 1) < 0) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char held = 0;
    held_ = read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
    release_ = release[1];
  }
  ~Holder() {
    close(release_);
    waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

struct HoldCase {
  const char* name;
  Hold hold;
  fs::perms mode;  // of the held file, which the unprivileged run's user owns
};

constexpr auto kOwnerRead = fs::perms::owner_read;
constexpr auto kOwnerWrite = fs::perms::owner_write;
constexpr auto kOwnerBoth = fs::perms::owner_read | fs::perms::owner_write;

const HoldCase kHolds[] = {
    {"flock", Hold::Flock, kOwnerBoth},
    {"fcntl record lock", Hold::RecordLock, kOwnerBoth},
    {"lockf", Hold::Lockf, kOwnerBoth},
    {"open-file-description lock", Hold::OpenFileDescriptionLock, kOwnerBoth},
    {"flock, readable only", Hold::Flock, kOwnerRead},
    {"fcntl record lock, readable only", Hold::RecordLock, kOwnerRead},
    {"flock, writable only", Hold::Flock, kOwnerWrite},
    {"fcntl record lock, writable only", Hold::RecordLock, kOwnerWrite},
    {"lockf, writable only", Hold::Lockf, kOwnerWrite},
    {"open-file-description lock, writable only", Hold::OpenFileDescriptionLock, kOwnerWrite},
};

TEST(ReportFileHolds, AFileHeldAnyWayIs160AndStaysAsItWas) {
  for (const HoldCase& c : kHolds) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path report = dir.path() / "Quernlog.txt";
    writeFile(report, kHeldText);
    giveToNobody(dir.path());
    giveToNobody(report);
    const Holder holder(report, c.hold);
    ASSERT_TRUE(holder.held());
    fs::permissions(report, c.mode);

    const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n", .unprivileged = true});
    EXPECT_EQ(outcome.exitStatus, 4);
    EXPECT_EQ(outcome.output, fallback(160) + kEndText);
    fs::permissions(report, kOwnerBoth);
    EXPECT_EQ(readFile(report), kHeldText);
  }
}

TEST(ReportFileHolds, AFileThatCannotBeDeletedIsUsedOnlyWhenNoOtherNameLeadsToIt) {
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "a second name" : "one name");
    ScratchDir dir;
    const fs::path report = dir.path() / "Quernlog.txt";
    writeFile(report, kHeldText);
    giveToNobody(report);
    if (secondName) fs::create_hard_link(report, dir.path() / "kept.txt");
    // The directory may not be written by the run's user: the deletion fails.
    if (geteuid() != 0) fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);

    const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n", .unprivileged = true});
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (secondName) {
      EXPECT_EQ(outcome.exitStatus, 4);
      EXPECT_EQ(outcome.output, fallback(137) + kEndText);
      EXPECT_EQ(readFile(report), kHeldText);
      EXPECT_EQ(readFile(dir.path() / "kept.txt"), kHeldText);
    } else {
      EXPECT_EQ(outcome.exitStatus, 0);
      EXPECT_EQ(readFile(report), referenceRun("5\n3\n").report);
    }
  }
}

TEST(ReportFileHolds, AHardLinkPlantedAtTheNameIsNeverWrittenThrough) {
  ScratchDir dir;
  const fs::path report = dir.path() / "Quernlog.txt";
  const fs::path target = dir.path() / "precious.txt";
  writeFile(target, "precious");
  std::atomic<bool> stop = false;
  std::thread planter([&] {
    while (!stop)
      (void)link(target.c_str(), report.c_str());
  });
  int passed = 0;
  for (int run = 0; run < 100; ++run) {
    const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
    if (outcome.exitStatus == 0) {
      ++passed;
    } else {
      EXPECT_EQ(outcome.output, fallback(137) + kEndText);
    }
  }
  stop = true;
  planter.join();
  EXPECT_EQ(readFile(target), "precious");
  RecordProperty("runs that passed", passed);
}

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

// Things that are not regular files, named like the error-text file in the current directory:
// each is passed over, and the usable file further on PATH gives the readable report.
struct Oddity {
  const char* name;
  void (*make)(const fs::path& at);
};

const Oddity kOddities[] = {
    {"a directory", [](const fs::path& at) { fs::create_directory(at); }},
    {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }},
    {"a socket",
     [](const fs::path& at) {
       const int s = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       ASSERT_LT(at.string().size(), sizeof address.sun_path);
       at.string().copy(address.sun_path, sizeof address.sun_path - 1);
       ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
       close(s);
     }},
};

TEST(ErrorTextLookup, OnlyRegularFilesAreOpenedAndTheSearchGoesOn) {
  for (const Oddity& oddity : kOddities) {
    SCOPED_TRACE(oddity.name);
    ScratchDir dir;
    oddity.make(dir.path() / "ZEMTI.VRX");
    const Outcome outcome =
        runQuernIn(dir.path(), {.typed = "abc\n", .path = QUERN_ERROR_TEXTS_DIR});
    EXPECT_EQ(outcome.exitStatus, 4);
    EXPECT_NE(outcome.output.find("\r\nQuern error 113: "), std::string::npos) << outcome.output;
  }
}

TEST(ErrorTextLookup, ALinkToTheTextsWillDo) {
  ScratchDir dir;
  fs::create_symlink(fs::path(QUERN_ERROR_TEXTS_DIR) / "ZEMTI.VRX", dir.path() / "ZEMTI.VRX");
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "abc\n"});
  EXPECT_NE(outcome.output.find("\r\nQuern error 113: "), std::string::npos) << outcome.output;
}

TEST(NonBlockingStreams, InputThatIsNotReadyYetIsWaitedFor) {
  ScratchDir dir;
  RunningQuern run(dir.path(), {.nonBlockingInput = true});
  // The prompt shows, and the run waits for the entry instead of failing with 124.
  ASSERT_TRUE(run.waitFor(kPrompt1)) << run.output();
  run.type("5\n3\n");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(run.output(), referenceRun("5\n3\n").console);
}

TEST(NonBlockingStreams, AFullOutputIsWaitedFor) {
  ScratchDir dir;
  RunningQuern run(dir.path(), {.fullOutput = true});
  run.type("5\n3\n");
  // Time for the run to meet the full pipe before anyone drains it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(run.finish(), 0);
  const std::string console = referenceRun("5\n3\n").console;
  ASSERT_GE(run.output().size(), console.size());
  EXPECT_EQ(run.output().substr(run.output().size() - console.size()), console);
  EXPECT_EQ(run.output().find_first_not_of('P'), run.output().size() - console.size());
}

}  // namespace
}  // namespace quern::e2e
