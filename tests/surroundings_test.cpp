// Hostile surroundings on POSIX systems, against the real system: holds of every kind, names
// planted at the report's name, odd things named like the error-text file, and standard
// streams left non-blocking.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/klog.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/expected_text.h"
#include "testing/strace.h"

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

using expected::fallback;
using expected::kEndText;
using expected::kPrompt1;

namespace fs = std::filesystem;

const std::string kHeldText = "another run's report\r\n";
constexpr const char* kNoStrace = "strace is missing or may not trace here";

// Makes a path belong to the user unprivileged runs become, when the tests run as root.
void giveToNobody(const fs::path& path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
}

enum class Hold {
  Flock,
  RecordLock,
  Lockf,
  OpenFileDescriptionLock,
  Lease,
  // Shared holds, taken on a file open for reading only.
  SharedFlock,
  ReadRecordLock,
  ReadOpenFileDescriptionLock,
};

bool readOnly(Hold hold) {
  return hold == Hold::Lease || hold == Hold::SharedFlock || hold == Hold::ReadRecordLock ||
         hold == Hold::ReadOpenFileDescriptionLock;
}

bool take(int fd, Hold hold) {
  struct flock range {};
  range.l_type = readOnly(hold) ? F_RDLCK : F_WRLCK;
  range.l_whence = SEEK_SET;
  switch (hold) {
    case Hold::Flock:
      return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case Hold::SharedFlock:
      return flock(fd, LOCK_SH | LOCK_NB) == 0;
    case Hold::RecordLock:
    case Hold::ReadRecordLock:
      return fcntl(fd, F_SETLK, &range) == 0;
    case Hold::Lockf:
      return lockf(fd, F_TLOCK, 0) == 0;
    case Hold::OpenFileDescriptionLock:
    case Hold::ReadOpenFileDescriptionLock:
      return fcntl(fd, F_OFD_SETLK, &range) == 0;
    case Hold::Lease:
      // Told when another opens the file, the holder would have to give it up; it holds on.
      std::signal(SIGIO, SIG_IGN);
      return fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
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
      // A read lease, and a shared hold, is taken on a file open for reading only.
      const int fd = open(file.c_str(), readOnly(hold) ? O_RDONLY : O_RDWR);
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
    {"read lease", Hold::Lease, kOwnerBoth},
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

// Mounts, made as root, and unmounted in turn when the object goes.
class Mounts {
 public:
  Mounts() = default;
  ~Mounts() {
    for (auto at = made_.rbegin(); at != made_.rend(); ++at)
      EXPECT_EQ(std::system(("umount " + *at).c_str()), 0) << *at;
  }
  Mounts(const Mounts&) = delete;
  Mounts& operator=(const Mounts&) = delete;

  // Mounts as the options say ("-t tmpfs tmpfs"); false with the reason when it cannot.
  bool mount(const std::string& options, const fs::path& at) {
    fs::create_directories(at);
    if (std::system(("mount " + options + " " + at.string()).c_str()) != 0) return false;
    made_.push_back(at.string());
    return true;
  }

 private:
  std::vector<std::string> made_;
};

TEST(ReportFileHolds, AHeldFileInAnOverlaysLowerLayerIs160AndNeverCopiedUp) {
  // The overlay's upper layer is on a file system of its own, as on a live system: the overlay
  // then lists holds by a device number that stat does not give. An open for writing would copy
  // the file up, out of its holder's reach.
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts an overlay";
  for (const Hold hold :
       {Hold::SharedFlock, Hold::ReadRecordLock, Hold::ReadOpenFileDescriptionLock, Hold::Lease}) {
    SCOPED_TRACE(static_cast<int>(hold));
    ScratchDir dir;
    fs::create_directories(dir.path() / "lower");
    writeFile(dir.path() / "lower" / "Quernlog.txt", kHeldText);
    Mounts mounts;
    ASSERT_TRUE(mounts.mount("-t tmpfs tmpfs", dir.path() / "upper"));
    fs::create_directories(dir.path() / "upper" / "files");
    fs::create_directories(dir.path() / "upper" / "work");
    ASSERT_TRUE(mounts.mount("-t overlay overlay -o lowerdir=" + (dir.path() / "lower").string() +
                                 ",upperdir=" + (dir.path() / "upper" / "files").string() +
                                 ",workdir=" + (dir.path() / "upper" / "work").string(),
                             dir.path() / "merged"));
    const fs::path report = dir.path() / "merged" / "Quernlog.txt";
    {
      const Holder holder(report, hold);
      ASSERT_TRUE(holder.held());
      const Outcome outcome = runQuernIn(dir.path() / "merged", {.typed = "5\n3\n"});
      EXPECT_EQ(outcome.exitStatus, 4);
      EXPECT_EQ(outcome.output, fallback(160) + kEndText);
      EXPECT_FALSE(fs::exists(dir.path() / "upper" / "files" / "Quernlog.txt")) << "copied up";
    }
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
    std::error_code taken;  // the name is often taken: the planter only tries again
    while (!stop)
      fs::create_hard_link(target, report, taken);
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

TEST(ReportFileRaces, ARunDelayedAtItsLockNeverDeletesTheFileAnotherRunHolds) {
  // The delayed run opens the old file, then waits at its lock while another run deletes that
  // file, creates its own and holds it at its first prompt. Waking, the delayed run must find
  // that the name leads elsewhere now, and must not delete the name.
  if (!testing_strace::canDelay()) {
    ASSERT_FALSE(testing_strace::required()) << kNoStrace;
    GTEST_SKIP() << kNoStrace;
  }
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE(trial);
    ScratchDir dir;
    const fs::path report = dir.path() / "Quernlog.txt";
    writeFile(report, "an old report\r\n");
    Outcome delayed;
    std::atomic<pid_t> tracer = 0;
    std::thread first([&] {
      delayed = runQuernIn(dir.path(),
                           {.typed = "5\n3\n",
                            .wrapper = testing_strace::delaying("flock:delay_enter=1500000:when=1"),
                            .started = &tracer});
    });
    while (tracer == 0)
      std::this_thread::yield();
    const bool delayBegun = testing_strace::delayBegun(tracer);
    RunningQuern second(dir.path(), {});
    const bool secondAtPrompt = delayBegun && second.waitFor(kPrompt1);
    first.join();
    ASSERT_TRUE(delayBegun);
    ASSERT_TRUE(secondAtPrompt) << second.output();
    EXPECT_EQ(delayed.exitStatus, 4);
    EXPECT_EQ(delayed.output, fallback(160) + kEndText);
    second.type("7\n2\n");
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(readFile(report), referenceRun("7\n2\n").report);
  }
}

// What is left in a folder under a run's private names.
std::vector<std::string> namesAside(const fs::path& dir) {
  std::vector<std::string> aside;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find("quern-aside") != std::string::npos) aside.push_back(name);
  }
  return aside;
}

// A moment in the rename aside where strace holds the run: where it stands, and whether another
// program has swapped a file it holds onto the name just before the run moved the name aside.
struct Window {
  const char* name;
  const char* injection;
  bool swap;
};

const Window kWindows[] = {
    {"the rename aside", "renameat2:delay_exit=1000000:when=1", false},
    {"the deletion", "unlink:delay_enter=1000000:when=1", false},
    {"the rename aside of a held file", "renameat2:delay_enter=1000000:delay_exit=1000000:when=1",
     true},
    {"the put-back of a held file", "renameat2:delay_enter=1000000:when=1..2", true},
};

const int kStops[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGKILL};

TEST(ReportFileStops, ARunStoppedInItsRenameAsideLeavesNothingUnderAPrivateName) {
  // A signal that can wait waits for the step to end; a killed run leaves its private name to the
  // next run, which settles it: the old report goes, and a held file is back at its name.
  if (!testing_strace::canDelay()) {
    ASSERT_FALSE(testing_strace::required()) << kNoStrace;
    GTEST_SKIP() << kNoStrace;
  }
  for (const Window& window : kWindows) {
    for (const int stop : kStops) {
      // Where a killed run left a held file aside, the name may be taken before the next run.
      for (const bool taken : {false, true}) {
        if (taken && (stop != SIGKILL || !window.swap)) continue;
        SCOPED_TRACE(std::string(window.name) + ", signal " + std::to_string(stop) +
                     (taken ? ", the name taken" : ""));
        ScratchDir dir;
        const fs::path report = dir.path() / "Quernlog.txt";
        const fs::path held = dir.path() / "held.txt";
        writeFile(report, "an old report\r\n");
        writeFile(held, kHeldText);
        const Holder holder(held, Hold::Flock);
        ASSERT_TRUE(holder.held());
        Outcome stopped;
        std::atomic<pid_t> tracer = 0;
        std::thread run([&] {
          stopped = runQuernIn(dir.path(), {.typed = "5\n3\n",
                                            .wrapper = testing_strace::delaying(window.injection),
                                            .started = &tracer});
        });
        while (tracer == 0)
          std::this_thread::yield();
        bool inWindow = testing_strace::delayBegun(tracer);
        const pid_t traced = testing_strace::tracedBy(tracer);
        if (inWindow && window.swap) {
          fs::rename(held, report);
          // The held file moved aside by the run, which stands in the call again (or still).
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          inWindow = false;
          while (!inWindow && std::chrono::steady_clock::now() < deadline) {
            inWindow = !fs::exists(report) && testing_strace::stoppedIn(traced, {SYS_renameat2});
            if (!inWindow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        if (inWindow) kill(traced, stop);
        run.join();
        ASSERT_TRUE(inWindow);
        EXPECT_EQ(stopped.exitStatus, -1) << stopped.output;
        if (stop != SIGKILL) {
          EXPECT_EQ(namesAside(dir.path()), std::vector<std::string>{});
        }

        if (taken) writeFile(report, "a newer report\r\n");
        const Outcome next = runQuernIn(dir.path(), {.typed = "5\n3\n"});
        EXPECT_EQ(namesAside(dir.path()), std::vector<std::string>{});
        if (taken) {
          // The held file stays, under a name a person sees; the newer report is replaced.
          EXPECT_EQ(next.exitStatus, 0);
          EXPECT_EQ(readFile(report), referenceRun("5\n3\n").report);
          std::vector<std::string> kept;
          for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with("Quernlog.txt.kept-")) {
              kept.push_back(readFile(entry.path()));
            }
          }
          EXPECT_EQ(kept, std::vector<std::string>{kHeldText});
        } else if (window.swap) {
          EXPECT_EQ(next.exitStatus, 4);
          EXPECT_EQ(next.output, fallback(160) + kEndText);
          EXPECT_EQ(readFile(report), kHeldText);
        } else {
          EXPECT_EQ(next.exitStatus, 0);
          EXPECT_EQ(readFile(report), referenceRun("5\n3\n").report);
        }
      }
    }
  }
}

// Things that are not regular files, at the report's name: each is refused as a directory is,
// neither opened nor deleted.
struct Oddity {
  const char* name;
  void (*make)(const fs::path& at);
  mode_t type;
};

void makeSocket(const fs::path& at) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(at.string().size(), sizeof address.sun_path);
  at.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(s);
}

const Oddity kAtTheName[] = {
    {"a socket", makeSocket, S_IFSOCK},
    {"a character device (1:3)",
     [](const fs::path& at) { ASSERT_EQ(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
     S_IFCHR},
    {"a block device (7:1)",
     [](const fs::path& at) { ASSERT_EQ(mknod(at.c_str(), S_IFBLK | 0666, makedev(7, 1)), 0); },
     S_IFBLK},
};

TEST(ReportFileOddities, AnythingButARegularFileAtTheNameIsRefusedAndLeftAlone) {
  for (const Oddity& oddity : kAtTheName) {
    SCOPED_TRACE(oddity.name);
    if (oddity.type != S_IFSOCK && geteuid() != 0) GTEST_SKIP() << "only root makes devices";
    ScratchDir dir;
    const fs::path report = dir.path() / "Quernlog.txt";
    oddity.make(report);
    const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
    EXPECT_EQ(outcome.exitStatus, 4);
    EXPECT_EQ(outcome.output, fallback(137) + kEndText);
    struct stat left {};
    ASSERT_EQ(lstat(report.c_str(), &left), 0);
    EXPECT_EQ(left.st_mode & S_IFMT, oddity.type);
  }
}

TEST(ReportFileOddities, AFIFOAtTheNameIsRefusedAndItsWaitingReaderNeverWoken) {
  ScratchDir dir;
  const fs::path report = dir.path() / "Quernlog.txt";
  ASSERT_EQ(mkfifo(report.c_str(), 0666), 0);
  const pid_t reader = fork();
  if (reader == 0) {
    const int fd = open(report.c_str(), O_RDONLY);  // waits for a writer
    char byte = 0;
    _exit(fd >= 0 && read(fd, &byte, 1) >= 0 ? 0 : 1);
  }
  ASSERT_TRUE(blockedIn(reader, SYS_openat));
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "5\n3\n"});
  EXPECT_EQ(outcome.exitStatus, 4);
  EXPECT_EQ(outcome.output, fallback(137) + kEndText);
  EXPECT_TRUE(fs::is_fifo(report));
  EXPECT_EQ(waitpid(reader, nullptr, WNOHANG), 0) << "the reader was woken";
  EXPECT_TRUE(blockedIn(reader, SYS_openat));
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
}

// Things that are not regular files, or are files the kernel makes as they are read, named like
// the error-text file in the current directory: each is passed over, and the usable file further
// on PATH gives the readable report.
struct TextOddity {
  const char* name;
  void (*make)(const fs::path& at);
};

const TextOddity kOddities[] = {
    {"a directory", [](const fs::path& at) { fs::create_directory(at); }},
    {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }},
    {"a socket", makeSocket},
    {"a link to a file of /proc",
     [](const fs::path& at) { fs::create_symlink("/proc/version", at); }},
    {"a link to a file of /sys",
     [](const fs::path& at) { fs::create_symlink("/sys/kernel/uevent_seqnum", at); }},
};

TEST(ErrorTextLookup, OnlyRegularFilesAreOpenedAndTheSearchGoesOn) {
  for (const TextOddity& oddity : kOddities) {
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

TEST(ErrorTextLookup, TheKernelsLogIsNeverRead) {
  // Whatever reads /proc/kmsg takes the messages it reads from the system's own reader.
  constexpr int kUnreadBytes = 9;  // klogctl's SYSLOG_ACTION_SIZE_UNREAD
  if (geteuid() != 0) GTEST_SKIP() << "only root may read the kernel's log";
  writeFile("/dev/kmsg", "<6>quern: a message for the system's own reader\n");
  const int unread = klogctl(kUnreadBytes, nullptr, 0);
  if (unread <= 0) GTEST_SKIP() << "another reader takes the kernel's messages here";
  ScratchDir dir;
  fs::create_symlink("/proc/kmsg", dir.path() / "ZEMTI.VRX");
  const Outcome outcome = runQuernIn(dir.path(), {.typed = "abc\n", .path = QUERN_ERROR_TEXTS_DIR});
  EXPECT_NE(outcome.output.find("\r\nQuern error 113: "), std::string::npos) << outcome.output;
  EXPECT_GE(klogctl(kUnreadBytes, nullptr, 0), unread);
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
  // The run meets the full pipe and waits for room before anyone drains it.
  EXPECT_TRUE(blockedIn(run.pid(), SYS_poll));
  EXPECT_EQ(run.finish(), 0);
  const std::string console = referenceRun("5\n3\n").console;
  ASSERT_GE(run.output().size(), console.size());
  EXPECT_EQ(run.output().substr(run.output().size() - console.size()), console);
  EXPECT_EQ(run.output().find_first_not_of('P'), run.output().size() - console.size());
}

}  // namespace
}  // namespace quern::e2e
