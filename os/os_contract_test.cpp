// What every platform's layer promises in os.h, against the real system: the same suite runs on
// POSIX systems, as a Windows program under wine, and built for a page (run in node). What a
// platform cannot show a test (a link that wine cannot make, another process beside a page, a
// lease where there are none, strace where it is missing or may not trace) is skipped with the
// reason. Every race is bounded in time.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "os/os.h"
#include "testing/child_process.h"
#include "testing/file_helpers.h"

namespace quern {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing_files::readFile;
using testing_files::ScratchDir;
using testing_files::writeFile;
using testing_process::ChildProcess;
using testing_process::delayingWrapper;
using testing_process::delayRequired;
using testing_process::NativeHold;
using testing_process::NativeHolder;
using testing_process::othersCanRun;
using namespace std::chrono_literals;

// Why a test of another process cannot run in a page, and need not.
constexpr const char* kAlone =
    "a page runs one program alone: no other process can hold, read or change its files";
constexpr const char* kNoStrace = "strace is missing or may not trace here";

// The names in a directory, in order.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs each until the time is up, with at least one run.
template <typename Each>
void forAWhile(std::chrono::milliseconds time, Each each) {
  const auto end = std::chrono::steady_clock::now() + time;
  do {
    each();
  } while (std::chrono::steady_clock::now() < end);
}

// Another program at work beside the runs, on a thread of its own: its turn over and over, until
// it is stopped, counting the turns that did what they meant to.
class Meddler {
 public:
  explicit Meddler(std::function<bool()> turn)
      : thread_([this, turn = std::move(turn)] {
          while (!stopped_) {
            if (turn()) ++turns_;
          }
        }) {}
  ~Meddler() { (void)stop(); }
  Meddler(const Meddler&) = delete;
  Meddler& operator=(const Meddler&) = delete;

  int turns() const { return turns_; }
  int stop() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
    return turns_;
  }

 private:
  std::atomic<bool> stopped_ = false;
  std::atomic<int> turns_ = 0;
  std::thread thread_;  // last, so that it starts once the rest is there
};

std::span<const char> bytesOf(std::string_view text) {
  return {text.data(), text.size()};
}

// Names no file can have on any of the systems: one part longer than a name may be, and a whole
// longer than a path may be.
fs::path tooLongAName(const fs::path& dir) {
  return dir / std::string(300, 'q');
}
fs::path tooLongAPath(fs::path dir) {
  for (int part = 0; part < 40; ++part)
    dir /= std::string(200, 'q');
  return dir;
}

// Makes a symbolic link, or says why the test cannot.
bool madeLink(const fs::path& target, const fs::path& link, std::string* why) {
  std::error_code cannot;
  fs::create_symlink(target, link, cannot);
  // wine answers that it made the link, and makes nothing.
  if (!cannot && fs::is_symlink(link)) return true;
  *why = cannot ? cannot.message() : "the system made no link";
  return false;
}

class ReplacingOpen : public testing::Test {
 protected:
  // Opens the report's name and writes the text into the held file.
  OsResult replaceWith(std::string_view text) {
    const OsResult opened = os.createHeldFile(name.c_str(), &file);
    if (!opened.ok()) return opened;
    return os.writeFile(file, bytesOf(text));
  }
  OsResult closeFile() { return os.close(std::move(file)); }
  // Replaces the name and lets the file go at once, as a run that ends does: why it could not.
  OsError runOnce() {
    const OsResult opened = replaceWith("ours");
    if (opened.ok()) {
      EXPECT_TRUE(closeFile().ok());
    }
    return opened.error;
  }
  void TearDown() override {
    if (file.valid()) {
      EXPECT_TRUE(closeFile().ok());
    }
  }

  Os& os = systemOs();
  ScratchDir dir;
  fs::path path = dir.path() / "Quernlog.txt";
  std::string name = path.string();
  FileHandle file;
};

TEST_F(ReplacingOpen, CreatesAnEmptyFileThatOnlyThisRunHolds) {
  ASSERT_TRUE(os.createHeldFile(name.c_str(), &file).ok());
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0U);

  FileHandle second;
  const OsResult again = os.createHeldFile(name.c_str(), &second);
  EXPECT_EQ(again.error, OsError::InUse);
  EXPECT_FALSE(second.valid());
  ASSERT_TRUE(os.writeFile(file, bytesOf("mine")).ok());
  ASSERT_TRUE(closeFile().ok());
  EXPECT_EQ(readFile(path), "mine");
}

TEST_F(ReplacingOpen, ReplacesARegularFileAndNeverWritesIntoIt) {
  writeFile(path, "old report");
  // A second name keeps the old file in sight: it must keep its bytes.
  std::error_code cannot;
  fs::create_hard_link(path, dir.path() / "kept.txt", cannot);
  ASSERT_TRUE(replaceWith("new").ok());
  ASSERT_TRUE(closeFile().ok());
  EXPECT_EQ(readFile(path), "new");
  if (!cannot) {
    EXPECT_EQ(readFile(dir.path() / "kept.txt"), "old report");
  }
}

TEST_F(ReplacingOpen, ReplacesASymbolicLinkAndLeavesWhatItLeadsTo) {
  const fs::path target = dir.path() / "precious.txt";
  writeFile(target, "precious");
  std::string why;
  if (!madeLink(target, path, &why)) GTEST_SKIP() << why;
  ASSERT_TRUE(replaceWith("new").ok());
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(readFile(target), "precious");
}

TEST_F(ReplacingOpen, LeavesADirectoryAtTheNameAndIsRefused) {
  fs::create_directory(path);  // empty: the easiest kind to delete by mistake
  EXPECT_EQ(replaceWith("new").error, OsError::Refused);
  EXPECT_FALSE(file.valid());
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(ReplacingOpen, AMissingFolderIsNotFound) {
  name = (dir.path() / "missing" / "Quernlog.txt").string();
  EXPECT_EQ(replaceWith("new").error, OsError::NotFound);
  EXPECT_FALSE(file.valid());
}

TEST_F(ReplacingOpen, ANameTooLongForTheSystemIsNotFound) {
  for (const fs::path& at : {tooLongAName(dir.path()), tooLongAPath(dir.path())}) {
    SCOPED_TRACE(at.string().substr(0, 100));
    // A page's files in memory take names of any length.
    if (std::ofstream(at)) GTEST_SKIP() << "this system takes names of any length";
    name = at.string();
    EXPECT_EQ(replaceWith("new").error, OsError::NotFound);
    EXPECT_FALSE(file.valid());
  }
}

TEST_F(ReplacingOpen, AFileAnotherProcessHoldsIsInUseAndStaysAsItWas) {
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  ChildProcess holder({"hold", name});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.readLine(), "held\n");

  EXPECT_EQ(replaceWith("new").error, OsError::InUse);
  EXPECT_FALSE(file.valid());

  holder.endInput();
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_EQ(readFile(path), "held by the probe\n");  // the holder's file, whole
  ASSERT_TRUE(replaceWith("new").ok());              // and once let go, it is replaced
}

TEST_F(ReplacingOpen, AnotherProcessFindsTheFileHeld) {
  ASSERT_TRUE(replaceWith("mine").ok());
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  ChildProcess other({"hold", name});
  ASSERT_TRUE(other.started());
  EXPECT_EQ(other.readLine(), "in use\n");
  EXPECT_EQ(other.wait(), 1);
  ASSERT_TRUE(closeFile().ok());
  EXPECT_EQ(readFile(path), "mine");
}

TEST_F(ReplacingOpen, ANameSwappedUnderItNeverLeadsItIntoAnotherFile) {
  // Another process keeps moving a second name of a precious file onto the report's name: each
  // open may be refused or see its own file replaced, but never writes or keeps the precious one.
  const fs::path precious = dir.path() / "precious.txt";
  const fs::path planted = dir.path() / "planted";
  writeFile(precious, "precious");
  std::error_code cannot;
  fs::create_hard_link(precious, planted, cannot);
  if (cannot) GTEST_SKIP() << "no second name can be made: " << cannot.message();
  fs::remove(planted);

  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  Meddler swapper([&] {
    std::error_code ignored;
    fs::create_hard_link(precious, planted, ignored);
    fs::rename(planted, path, ignored);
    const bool swapped = !ignored;
    fs::remove(planted, ignored);
    return swapped;
  });
  // Enough runs that many of them meet a swap; the thread may start late.
  for (int run = 0; run < 200 || (swapper.turns() < 100 && run < 100000); ++run) {
    const OsError error = runOnce();
    EXPECT_TRUE(error == OsError::None || error == OsError::InUse || error == OsError::Refused)
        << static_cast<int>(error);
  }
  EXPECT_GT(swapper.stop(), 0);
  EXPECT_EQ(readFile(precious), "precious");
}

TEST_F(ReplacingOpen, ANameChangingUnderItIsStartedOverNeverInUse) {
  // Another process keeps putting new things at the name, links where it can make them (they
  // come fastest) and plain files elsewhere, and holds nothing: a run may end Refused when the
  // name keeps changing, but never InUse.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  if (os.directorySeparator() != '/') {
    GTEST_SKIP() << "on Windows a rename opens what it moves, which holds it for that moment";
  }
  const fs::path made = dir.path() / "made";
  std::string why;
  const bool links = madeLink("elsewhere", made, &why);
  Meddler swapper([&] {
    std::error_code ignored;
    if (links) {
      fs::create_symlink("elsewhere", made, ignored);
    } else {
      writeFile(made, "plain");
    }
    fs::rename(made, path, ignored);
    return !ignored;
  });
  forAWhile(1500ms, [&] {
    const OsError error = runOnce();
    EXPECT_TRUE(error == OsError::None || error == OsError::Refused) << static_cast<int>(error);
  });
  EXPECT_GT(swapper.stop(), 0);
}

TEST_F(ReplacingOpen, ANameReplacedJustAfterTheHoldIsStartedOver) {
  // The probe creates its file, takes its hold and is delayed right after it; meanwhile another
  // program, holding nothing, puts a plain file at the name. The probe finds the name leading
  // elsewhere, starts over, and replaces the plain file.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  const std::vector<std::string> delayed = delayingWrapper("flock:delay_exit=1500000:when=1");
  if (delayed.empty()) {
    ASSERT_FALSE(delayRequired()) << kNoStrace;
    GTEST_SKIP() << kNoStrace;
  }
  ChildProcess probe({"hold", name}, delayed);
  ASSERT_TRUE(probe.delayBegun());
  const fs::path plain = dir.path() / "plain";
  writeFile(plain, "plain");
  fs::rename(plain, path);
  EXPECT_EQ(probe.readLine(), "held\n");
  EXPECT_EQ(readFile(path), "held by the probe\n");
}

TEST_F(ReplacingOpen, AHeldFileMovedOntoTheNameWhileItIsDeletedKeepsIt) {
  // The probe holds the old report at the name and is delayed as it deletes it; meanwhile another
  // program moves a file it holds onto the name. That file keeps the name, whole, and the probe,
  // starting over, finds it held.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  const std::vector<std::string> delayed =
      delayingWrapper("unlink,unlinkat,rename,renameat,renameat2:delay_enter=1500000:when=1");
  if (delayed.empty()) {
    ASSERT_FALSE(delayRequired()) << kNoStrace;
    GTEST_SKIP() << kNoStrace;
  }
  writeFile(path, "an old report");
  ChildProcess probe({"hold", name}, delayed);
  ASSERT_TRUE(probe.delayBegun());
  const fs::path held = dir.path() / "held.txt";
  ASSERT_TRUE(os.createHeldFile(held.string().c_str(), &file).ok());
  ASSERT_TRUE(os.writeFile(file, bytesOf("held elsewhere")).ok());
  fs::rename(held, path);
  EXPECT_EQ(probe.readLine(), "in use\n");
  EXPECT_EQ(readFile(path), "held elsewhere");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Quernlog.txt"});
}

TEST_F(ReplacingOpen, AFileHeldElsewhereAndMovedOntoTheNameIsNeverDeleted) {
  // Another process holds a file with a second name, which tells whether the first is deleted,
  // and keeps moving things onto the name: by turns a link, which it cannot hold, and that file.
  // The file keeps its name until that process replaces it itself, and nothing is left under a
  // name of the run's own.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  const fs::path link = dir.path() / "link";
  std::string why;
  if (!madeLink("elsewhere", link, &why)) GTEST_SKIP() << why;
  const fs::path second = dir.path() / "second";
  FileHandle held;
  ASSERT_TRUE(os.createHeldFile(second.string().c_str(), &held).ok());
  const fs::path side = dir.path() / "held";
  std::error_code cannot;
  fs::create_hard_link(second, side, cannot);
  if (!cannot) fs::rename(side, path, cannot);
  if (cannot) GTEST_SKIP() << "a held file cannot be given a name here: " << cannot.message();

  std::atomic<int> deleted = 0;
  bool placed = true;  // the swapper's own: whether the file is at the name, or aside for a moment
  Meddler swapper([&] {
    std::error_code ignored;
    if (placed && fs::hard_link_count(second, ignored) < 2) ++deleted;
    fs::create_symlink("elsewhere", link, ignored);
    fs::rename(link, path, ignored);
    fs::create_hard_link(second, side, ignored);
    if (!ignored) fs::rename(side, path, ignored);
    placed = !ignored;
    std::this_thread::yield();
    return placed;
  });
  forAWhile(1500ms, [&] {
    const OsError error = runOnce();
    EXPECT_TRUE(error == OsError::None || error == OsError::InUse || error == OsError::Refused)
        << static_cast<int>(error);
  });
  EXPECT_GT(swapper.stop(), 0);
  EXPECT_EQ(deleted, 0);
  EXPECT_TRUE(os.close(std::move(held)).ok());
  fs::remove(second);
  fs::remove(side);
  for (const std::string& left : namesIn(dir.path())) {
    EXPECT_TRUE(left == "Quernlog.txt" || left == "link") << left;
  }
}

constexpr fs::perms kOwnerWrites =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kNoOneWrites =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

struct HoldCase {
  const char* name;
  NativeHold hold;
  fs::perms mode;
};

const HoldCase kHolds[] = {
    {"flock", NativeHold::Flock, kOwnerWrites},
    {"shared flock", NativeHold::SharedFlock, kOwnerWrites},
    {"record lock", NativeHold::RecordLock, kOwnerWrites},
    {"record read lock", NativeHold::ReadRecordLock, kOwnerWrites},
    {"open file description lock", NativeHold::OfdLock, kOwnerWrites},
    {"open file description read lock", NativeHold::ReadOfdLock, kOwnerWrites},
    {"read lease", NativeHold::ReadLease, kOwnerWrites},
    {"read lease on a file no one may write", NativeHold::ReadLease, kNoOneWrites},
    {"write lease", NativeHold::WriteLease, kOwnerWrites},
};

TEST_F(ReplacingOpen, AFileHeldAnyWayIsInUseAndItsHolderKeepsItsHold) {
  // A lease is broken by an open (a read lease by one for writing), and the system lists a hold
  // by a device number that stat does not give on every file system: the run must find each
  // without opening the file.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  for (const HoldCase& c : kHolds) {
    SCOPED_TRACE(c.name);
    writeFile(path, "held");
    fs::permissions(path, c.mode);
    {
      NativeHolder holder(name, c.hold);
      if (!holder.taken()) GTEST_SKIP() << "no lock or lease of a POSIX program can be taken here";
      EXPECT_EQ(replaceWith("ours").error, OsError::InUse);
      EXPECT_FALSE(file.valid());
      EXPECT_TRUE(holder.kept());
    }
    // Read once the holder has gone: the test's own open would break a write lease.
    EXPECT_EQ(readFile(path), "held");
    fs::permissions(path, fs::perms::owner_all);
  }
}

TEST_F(ReplacingOpen, ARecordLockTriedWhileTheOldFileIsMovedAsideFailsForItsTaker) {
  // The probe holds the old report and is delayed as it moves it aside: another program's record
  // lock must fail then, never succeed on a file about to be deleted.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  for (const NativeHold hold : {NativeHold::RecordLock, NativeHold::ReadOfdLock}) {
    SCOPED_TRACE(static_cast<int>(hold));
    const std::vector<std::string> delayed =
        delayingWrapper("renameat2:delay_enter=1500000:when=1");
    if (delayed.empty()) {
      ASSERT_FALSE(delayRequired()) << kNoStrace;
      GTEST_SKIP() << kNoStrace;
    }
    writeFile(path, "an old report");
    ChildProcess probe({"hold", name}, delayed);
    ASSERT_TRUE(probe.delayBegun());
    NativeHolder locker(name, hold);
    EXPECT_FALSE(locker.taken());
    EXPECT_EQ(probe.readLine(), "held\n");
    if (locker.taken()) {
      EXPECT_TRUE(locker.kept()) << "the locked file was deleted";
    }
  }
}

TEST_F(ReplacingOpen, ANameThatCanNeitherBeMovedNorWrittenIsRefusedAndLeftAlone) {
  // A file mounted read-only on the name: the rename aside fails with a code of its own (EBUSY),
  // which is a name that cannot be deleted, like any other, and the file may not be kept.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  const fs::path source = dir.path() / "mounted";
  writeFile(source, "mounted");
  writeFile(path, "under the mount");
  const std::string mount = "mount --bind " + source.string() + " " + name +
                            " && mount -o remount,bind,ro " + name + " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) {
    // A half-made mount comes down; where there is none, umount's failure means nothing.
    [[maybe_unused]] const int unmounted = std::system(("umount " + name + " 2>/dev/null").c_str());
    GTEST_SKIP() << "no file can be mounted on the name here";
  }
  const OsError error = replaceWith("ours").error;
  EXPECT_TRUE(fs::exists(path));
  const std::string content = readFile(path);
  ASSERT_EQ(std::system(("umount " + name).c_str()), 0);
  EXPECT_EQ(error, OsError::Refused);
  EXPECT_EQ(content, "mounted");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Quernlog.txt", "mounted"}));
}

TEST_F(ReplacingOpen, SeekPlacesTheNextWriteAndTruncateStartsOver) {
  ASSERT_TRUE(replaceWith("abcdef").ok());
  ASSERT_TRUE(os.seek(file, 2).ok());
  ASSERT_TRUE(os.writeFile(file, bytesOf("ZZ")).ok());
  ASSERT_TRUE(os.truncate(file).ok());
  // The position is back at the start: no gap of zero bytes before the next write.
  ASSERT_TRUE(os.writeFile(file, bytesOf("xy")).ok());
  ASSERT_TRUE(closeFile().ok());
  EXPECT_EQ(readFile(path), "xy");
}

TEST_F(ReplacingOpen, BytesReachTheFileUnchanged) {
  const std::string bytes = "line\r\nlone LF\nlone CR\r\x1a\0\xff end"s;
  ASSERT_TRUE(replaceWith(bytes).ok());
  ASSERT_TRUE(closeFile().ok());
  EXPECT_EQ(readFile(path), bytes);
}

// Opening a file to read, as the error texts are looked for.
class ReadingOpen : public testing::Test {
 protected:
  // What opening the name gives, and the file's bytes when it opened.
  OsResult open(const fs::path& at, std::string* content) {
    FileHandle file;
    const OsResult opened = os.openRegularFile(at.string().c_str(), &file);
    if (!opened.ok()) return opened;
    std::array<char, 64> buffer{};
    for (;;) {
      const OsResult got = os.readFile(file, buffer);
      if (!got.ok() || got.count == 0) break;
      content->append(buffer.data(), got.count);
    }
    EXPECT_TRUE(os.close(std::move(file)).ok());
    return opened;
  }

  Os& os = systemOs();
  ScratchDir dir;
};

TEST_F(ReadingOpen, ARegularFileIsReadWhole) {
  writeFile(dir.path() / "texts", "QUERN\r\nTEXTS\n");
  std::string content;
  ASSERT_TRUE(open(dir.path() / "texts", &content).ok());
  EXPECT_EQ(content, "QUERN\r\nTEXTS\n");
}

TEST_F(ReadingOpen, NothingRegularIsNotFound) {
  fs::create_directory(dir.path() / "a directory");
  for (const fs::path& at :
       {dir.path() / "absent", dir.path() / "a directory", dir.path() / "absent" / "texts",
        tooLongAName(dir.path()), tooLongAPath(dir.path())}) {
    SCOPED_TRACE(at.string());
    std::string content;
    EXPECT_EQ(open(at, &content).error, OsError::NotFound);
  }
}

TEST_F(ReadingOpen, ALinkToARegularFileWillDo) {
  writeFile(dir.path() / "texts", "words");
  std::string why;
  if (!madeLink(dir.path() / "texts", dir.path() / "link", &why)) GTEST_SKIP() << why;
  std::string content;
  ASSERT_TRUE(open(dir.path() / "link", &content).ok());
  EXPECT_EQ(content, "words");
}

TEST_F(ReadingOpen, AFileAnotherProcessHoldsIsRefusedOrReadAsItIs) {
  // A hold on POSIX systems does not stop a reader; on Windows it does.
  const fs::path path = dir.path() / "texts";
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  ChildProcess holder({"hold", path.string()});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.readLine(), "held\n");
  std::string content;
  const OsResult opened = open(path, &content);
  if (opened.ok()) {
    EXPECT_EQ(content, "held by the probe\n");
  } else {
    EXPECT_EQ(opened.error, OsError::Refused);
  }
}

TEST_F(ReadingOpen, FilesTheKernelMakesAsTheyAreReadAreNeverOpened) {
  // A read of the kernel's log takes its messages from the system's own reader, or waits for the
  // next; no file of /proc or /sys is read. (Under wine, Linux's root is the drive Z:, and only
  // /proc can be told apart.)
  if (!othersCanRun()) GTEST_SKIP() << "a page has no kernel's files";
  const bool windows = os.directorySeparator() != '/';
  std::vector<std::string> kernels = {"/proc/kmsg", "/proc/version"};
  if (!windows) kernels.push_back("/sys/kernel/uevent_seqnum");
  for (std::string name : kernels) {
    if (windows) {
      std::replace(name.begin(), name.end(), '/', '\\');
      name = "Z:" + name;
    }
    SCOPED_TRACE(name);
    std::error_code unknown;
    if (!fs::exists(name, unknown)) continue;
    std::string content;
    EXPECT_EQ(open(name, &content).error, OsError::NotFound);
  }
}

TEST(ProgramDirectory, HoldsTheRunningProgram) {
  if (!othersCanRun()) GTEST_SKIP() << "a page has no folder of its own";
  const fs::path dir = systemOs().programDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_regular_file(dir / "quern_tests") ||
              fs::is_regular_file(dir / "quern_tests.exe"))
      << dir;
}

TEST(Streams, BytesPassBothWaysUnchangedAndAPipeIsNoConsole) {
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  ChildProcess copier({"copy"});
  ASSERT_TRUE(copier.started());
  const std::string bytes = "5\r\n3\nlone CR\r\x1a after Ctrl+Z\0\xff\n"s;
  ASSERT_TRUE(copier.send(bytes));
  copier.endInput();  // the writer gone is the end of input
  EXPECT_EQ(copier.readToEnd(), bytes + "not interactive\n");
  EXPECT_EQ(copier.wait(), 0);
}

TEST(Streams, InputArrivesAsItIsWrittenAndIsNotWaitedFor) {
  // A read delivers what is there; it does not wait for more to fill its buffer.
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  ChildProcess copier({"copy"});
  ASSERT_TRUE(copier.started());
  ASSERT_TRUE(copier.send("5\n"));
  EXPECT_EQ(copier.readLine(), "5\n");
  ASSERT_TRUE(copier.send("3\n"));
  EXPECT_EQ(copier.readLine(), "3\n");
}

}  // namespace
}  // namespace quern
