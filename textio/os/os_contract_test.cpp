// What every platform's layer promises in os.h, against the real system: the same suite runs on
// POSIX systems, as a Windows program under wine, and built for a page (run in node). What a
// platform cannot show a test (a link that wine cannot make, another process beside a page) is
// skipped with the reason.
#include <array>
#include <atomic>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/file_helpers.h"
#include "textio/os/os.h"

namespace quern {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing_files::readFile;
using testing_files::ScratchDir;
using testing_files::writeFile;
using testing_process::ChildProcess;
using testing_process::othersCanRun;

// Why a test of another process cannot run in a page, and need not.
constexpr const char* kAlone =
    "a page runs one program alone: no other process can hold, read or change its files";

std::span<const char> bytesOf(std::string_view text) {
  return {text.data(), text.size()};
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
  void TearDown() override {
    if (file.valid()) {
      EXPECT_TRUE(os.close(file).ok());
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
  ASSERT_TRUE(os.close(file).ok());
  file = FileHandle();
  EXPECT_EQ(readFile(path), "mine");
}

TEST_F(ReplacingOpen, ReplacesARegularFileAndNeverWritesIntoIt) {
  writeFile(path, "old report");
  // A second name keeps the old file in sight: it must keep its bytes.
  std::error_code cannot;
  fs::create_hard_link(path, dir.path() / "kept.txt", cannot);
  ASSERT_TRUE(replaceWith("new").ok());
  ASSERT_TRUE(os.close(file).ok());
  file = FileHandle();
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
  EXPECT_EQ(other.readLine(), "refused\n");
  EXPECT_EQ(other.wait(), 1);
  ASSERT_TRUE(os.close(file).ok());
  file = FileHandle();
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

  std::atomic<bool> stop = false;
  std::atomic<int> swaps = 0;
  if (!othersCanRun()) GTEST_SKIP() << kAlone;
  std::thread swapper([&] {
    while (!stop) {
      std::error_code ignored;
      fs::create_hard_link(precious, planted, ignored);
      fs::rename(planted, path, ignored);
      if (!ignored) ++swaps;
      fs::remove(planted, ignored);
    }
  });
  // Enough runs that many of them meet a swap; the thread may start late.
  for (int run = 0; run < 200 || (swaps < 100 && run < 100000); ++run) {
    const OsResult opened = replaceWith("ours");
    if (opened.ok()) {
      ASSERT_TRUE(os.close(file).ok());
      file = FileHandle();
    } else {
      EXPECT_TRUE(opened.error == OsError::InUse || opened.error == OsError::Refused)
          << static_cast<int>(opened.error);
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(readFile(precious), "precious");
}

TEST_F(ReplacingOpen, SeekPlacesTheNextWriteAndTruncateStartsOver) {
  ASSERT_TRUE(replaceWith("abcdef").ok());
  ASSERT_TRUE(os.seek(file, 2).ok());
  ASSERT_TRUE(os.writeFile(file, bytesOf("ZZ")).ok());
  ASSERT_TRUE(os.truncate(file).ok());
  // The position is back at the start: no gap of zero bytes before the next write.
  ASSERT_TRUE(os.writeFile(file, bytesOf("xy")).ok());
  ASSERT_TRUE(os.close(file).ok());
  file = FileHandle();
  EXPECT_EQ(readFile(path), "xy");
}

TEST_F(ReplacingOpen, BytesReachTheFileUnchanged) {
  const std::string bytes = "line\r\nlone LF\nlone CR\r\x1a\0\xff end"s;
  ASSERT_TRUE(replaceWith(bytes).ok());
  ASSERT_TRUE(os.close(file).ok());
  file = FileHandle();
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
    EXPECT_TRUE(os.close(file).ok());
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
       {dir.path() / "absent", dir.path() / "a directory", dir.path() / "absent" / "texts"}) {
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
