// The operating system in a web page: the only file that speaks to it. Its steps and names follow
// posix_os.cpp and windows_os.cpp beside it. The standard streams are the page's console, which
// its script (web/src/) keeps; files live in the page's own small file store, reached through the
// C library's calls as on a POSIX system, written once for both (c_files.h). No other program can
// reach the page's files, but its own runs can meet: a script's run may start while a person's
// waits for a line, and finds the report that run holds held. Runs never interleave within a
// call, so nothing comes between a look at a name and what the run does with it.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/c_files.h"
#include "os/os.h"
#include "os/replacing_open.h"
#include "os/web_os.h"

namespace quern {
namespace {

// The page's side of the standard streams (web/src/bridge.js): bytes written go to its console.
// A read takes what the page has at once: a script's whole input, or a line already typed. Only
// a read that must wait for a person gives way to the page until the line comes, so a script's
// run never waits and may run to its end while a person's run waits for a line.
// An exception in the page's side is the host's to keep (fault), and the call fails, as a
// system's call would: the run ends through its own failure path, closing what it opened.
// NOLINTBEGIN: the page's own script, called by name
EM_JS(int, pageWrite, (const char* bytes, int count), {
  try {
    Module.quernHost.write(HEAPU8.slice(bytes, bytes + count));
    return 0;
  } catch (error) {
    Module.quernHost.fault(error);
    return -1;
  }
});
EM_JS(int, pageInteractive, (), {
  try {
    return Module.quernHost.interactive() ? 1 : 0;
  } catch (error) {
    Module.quernHost.fault(error);
    return 0;
  }
});
// A read gives the count of bytes it wrote at `into`, kMustWait, or another negative number when
// it failed. Whatever it is handed, it writes through a view of the space it was given, which
// refuses more (a RangeError) before it writes a byte.
EM_JS(int, pageReadNow, (char* into, int most), {
  try {
    const bytes = Module.quernHost.readNow(most);
    if (!bytes) return -1;
    HEAPU8.subarray(into, into + most).set(bytes);
    return bytes.length;
  } catch (error) {
    Module.quernHost.fault(error);
    return -2;
  }
});
EM_ASYNC_JS(int, pageReadLater, (char* into, int most), {
  try {
    const bytes = await Module.quernHost.readLater(most);
    HEAPU8.subarray(into, into + most).set(bytes);
    return bytes.length;
  } catch (error) {
    Module.quernHost.fault(error);
    return -2;
  }
});
// NOLINTEND
constexpr int kMustWait = -1;  // the person has yet to type

using c_files::Call;
using c_files::Descriptor;
using c_files::failed;
using c_files::failedAs;
using replacing::Deleted;
using replacing::Deletion;

// What one call to the page may move.
constexpr std::size_t kMaxTransfer = 1U << 20U;

std::pair<dev_t, ino_t> identityOf(int fd) {
  const struct stat info = c_files::statOf(fd);
  return {info.st_dev, info.st_ino};
}

// The files this program has open, oldest first, each with whether it holds it. A page has no
// other program, but the one it has may run twice at once (a script's while a person's waits
// for a line), and ask for a file twice.
struct OpenFile {
  int fd = -1;
  std::pair<dev_t, ino_t> identity;
  bool held = false;
};

std::vector<OpenFile>& openFiles() {
  static std::vector<OpenFile> open;
  return open;
}

void keepOpen(int fd, bool held) {
  openFiles().push_back({fd, identityOf(fd), held});
}

bool isHeld(int fd) {
  const std::pair<dev_t, ino_t> identity = identityOf(fd);
  return std::any_of(openFiles().begin(), openFiles().end(),
                     [&](const OpenFile& open) { return open.held && open.identity == identity; });
}

// What the replacing open has in hand. The page's store cannot open a symbolic link as itself;
// nothing else runs in a page, so the link found at the name stays the link there, and stands
// for itself.
struct Found {
  Descriptor file;
  bool linkAtName = false;
};

// The calls the replacing open is made of, as replacing_open.h describes them.
struct Calls {
  using Handle = Found;
  using Name = const char*;
  using Opened = replacing::Opened<Found>;

  static Opened createNew(const char* name) {
    c_files::Opened created = c_files::createExclusive(name);
    if (!created.file.open()) {
      return Opened(failed(created.error, Call::Open), /*taken=*/created.error == EEXIST);
    }
    return Opened(Found{std::move(created.file), false});
  }

  // Reading and writing, else reading. No other program shares the page's files: this one holds
  // what it writes until it closes it.
  static Opened holdWhatIsThere(const char* name) {
    c_files::Opened opened = c_files::openFile(name, O_RDWR | O_NOFOLLOW);
    const bool writable = opened.file.open();
    if (opened.error == ELOOP) return Opened(Found{Descriptor(), true});
    if (opened.error == EACCES) opened = c_files::openFile(name, O_RDONLY | O_NOFOLLOW);
    if (!opened.file.open()) return Opened(failed(opened.error, Call::Open));
    if (isHeld(opened.file.fd())) return Opened(failedAs(OsError::InUse));
    return Opened(Found{std::move(opened.file), false}, writable);
  }

  static OsResult holdExclusive(const Found& found) {
    if (isHeld(found.file.fd())) return failedAs(OsError::InUse);
    return {};
  }

  static bool nameLeadsTo(const Found& found, const char* name, bool onlyName) {
    if (found.linkAtName) {
      struct stat atName {};
      return !onlyName && ::lstat(name, &atName) == 0 && S_ISLNK(atName.st_mode);
    }
    return c_files::nameLeadsTo(found.file.fd(), name, onlyName);
  }

  static bool isDirectory(const Found& found) {
    return !found.linkAtName && S_ISDIR(c_files::statOf(found.file.fd()).st_mode);
  }

  // The name was just found to lead to the handle, and nothing runs in between (invariant 2).
  static Deleted deleteName(const Found& /*found*/, const char* name) {
    if (::unlink(name) == 0) return {};
    const int error = errno;
    if (error == ENOENT) return {Deletion::Elsewhere, {}};
    return {Deletion::Failed, failed(error, Call::Transfer)};
  }

  // Held from here until the program closes it.
  static FileHandle fileOf(Found found) {
    keepOpen(found.file.fd(), true);
    return FileHandle(systemOs(), found.file.giveUp());
  }
};

class WebOs final : public c_files::FileCalls {
 public:
  OsResult read(Stream from, std::span<char> into) override {
    if (from != Stream::Input) return failedAs(OsError::Other);
    const int most = static_cast<int>(std::min(into.size(), kMaxTransfer));
    int count = pageReadNow(into.data(), most);
    if (count == kMustWait) count = pageReadLater(into.data(), most);
    // The page's count is never believed past the space given.
    if (count < 0 || count > most) return failedAs(OsError::Other);
    return {static_cast<std::size_t>(count)};
  }

  OsResult write(Stream to, std::span<const char> bytes) override {
    if (to != Stream::Output) return failedAs(OsError::Other);
    for (std::size_t done = 0; done < bytes.size();) {
      const std::size_t piece = std::min(bytes.size() - done, kMaxTransfer);
      if (pageWrite(bytes.data() + done, static_cast<int>(piece)) != 0) {
        return {done, OsError::Other};
      }
      done += piece;
    }
    return {bytes.size()};
  }

  bool isOpen(Stream /*stream*/) override { return true; }

  bool isInteractive(Stream stream) override {
    return stream == Stream::Input && pageInteractive() != 0;
  }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    return replacing::createHeldFile<Calls>(name, file);
  }

  OsResult close(FileHandle file) override {
    const int fd = static_cast<int>(takeToken(file));
    std::erase_if(openFiles(), [fd](const OpenFile& open) { return open.fd == fd; });
    return c_files::closeFile(fd);
  }

  // Looks before it opens, so a directory at the name is never opened.
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    struct stat looked {};
    if (::stat(name, &looked) != 0 || !S_ISREG(looked.st_mode)) return failedAs(OsError::NotFound);
    const OsResult opened = c_files::openLooked(name, looked, *this, file);
    if (opened.ok()) keepOpen(fdOf(*file), false);
    return opened;
  }

  // A page has no search path: its texts lie in its own file store, the current directory.
  std::vector<std::string> pathDirectories() override { return {}; }
  std::string programDirectory() override { return {}; }
  char directorySeparator() const override { return '/'; }
};

}  // namespace

Os& systemOs() {
  static WebOs os;
  return os;
}

void prepareProcess() {}

std::size_t openFileCount() {
  return openFiles().size();
}

void closeFilesSince(std::size_t count) {
  while (openFiles().size() > count) {
    const int fd = openFiles().back().fd;
    openFiles().pop_back();
    (void)c_files::closeFile(fd);
  }
}

}  // namespace quern
