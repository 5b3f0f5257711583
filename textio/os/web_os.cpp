// The operating system in a web page: the only file that speaks to it. Its steps and names follow
// posix_os.cpp and windows_os.cpp beside it. The standard streams are the page's console, which
// its script (web/src/) keeps; files live in the page's own small file store, reached
// through the C library's calls, as on a POSIX system. A page runs one program at a time and no
// other program can reach its files, so a hold is never contested there.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/os/os.h"
#include "textio/os/replacing_open.h"

namespace quern {
namespace {

// The page's side of the standard streams (web/src/bridge.js): bytes written go to its console.
// A read takes what the page has at once: a script's whole input, or a line already typed. Only
// a read that must wait for a person gives way to the page until the line comes, so a script's
// run never waits and may run to its end while a person's run waits for a line.
// NOLINTBEGIN: the page's own script, called by name
EM_JS(void, pageWrite, (const char* bytes, int count),
      { Module.quernHost.write(HEAPU8.slice(bytes, bytes + count)); });
EM_JS(int, pageInteractive, (), { return Module.quernHost.interactive() ? 1 : 0; });
EM_JS(int, pageReadNow, (char* into, int most), {
  const bytes = Module.quernHost.readNow(most);
  if (!bytes) return -1;
  HEAPU8.set(bytes, into);
  return bytes.length;
});
EM_ASYNC_JS(int, pageReadLater, (char* into, int most), {
  const bytes = await Module.quernHost.readLater(most);
  HEAPU8.set(bytes, into);
  return bytes.length;
});
// NOLINTEND

using replacing::Call;

constexpr int kOpenFlags = O_NOFOLLOW | O_CLOEXEC;
// A new file may be read and written by all that the user's umask allows.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
// What one call to the page may move.
constexpr std::size_t kMaxTransfer = 1U << 20U;

// The one place where an errno becomes one of the program's kinds of failure.
OsError kindOf(int error, Call /*call*/) {
  switch (error) {
    case 0:
      return OsError::None;
    case ENOENT:
    case ENOTDIR:
      return OsError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR:
    case EEXIST:
      return OsError::Refused;
    default:
      return OsError::Other;
  }
}

OsResult failed(int error, Call call, std::size_t count = 0) {
  return {count, kindOf(error, call), error};
}

OsResult failedAs(OsError kind) {
  return {0, kind, 0};
}

int fdOf(FileHandle file) {
  return static_cast<int>(file.token());
}

// The page's store cannot open a symbolic link as itself. Nothing else runs in a page, so the
// link the run found at the name stays the link there: this stands for it.
constexpr int kLinkAtName = -2;

// The files this program holds, by device and number: a page has no other program, but the
// one it has may ask twice.
std::set<std::pair<dev_t, ino_t>>& heldFiles() {
  static std::set<std::pair<dev_t, ino_t>> held;
  return held;
}

std::pair<dev_t, ino_t> identityOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return {info.st_dev, info.st_ino};
}

void closeQuietly(int fd) {
  if (fd < 0) return;
  heldFiles().erase(identityOf(fd));
  (void)::close(fd);
}

OsResult writeAll(int fd, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return failed(n == 0 ? EIO : errno, Call::Transfer, done);
    done += static_cast<std::size_t>(n);
  }
  return {done};
}

int openName(const char* name, int flags, mode_t mode = 0) {
  return ::open(name, flags | kOpenFlags, mode);
}

struct stat statOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) info.st_mode = 0;
  return info;
}

// The calls the replacing open is made of, as replacing_open.h describes them.
struct Calls {
  using Handle = int;
  using Name = const char*;

  static int none() { return -1; }
  static bool usable(int fd) { return fd >= 0 || fd == kLinkAtName; }
  static void release(int fd) { closeQuietly(fd); }
  static OsResult failedNow(Call call) { return failed(errno, call); }

  static int createNew(const char* name) {
    return openName(name, O_RDWR | O_CREAT | O_EXCL, kNewFileMode);
  }

  static bool nameTaken() { return errno == EEXIST; }

  static int openExisting(const char* name, bool* writable) {
    *writable = true;
    if (const int fd = openName(name, O_RDWR); fd >= 0) return fd;
    *writable = false;
    if (errno == ELOOP) return kLinkAtName;
    if (errno != EACCES) return -1;
    return openName(name, O_RDONLY);
  }

  // No other program shares the page's files; this one holds what it writes until it closes it.
  static OsResult holdExisting(int fd) {
    if (fd == kLinkAtName || !heldFiles().contains(identityOf(fd))) return {};
    return failedAs(OsError::InUse);
  }
  static OsResult holdExclusive(int fd) {
    heldFiles().insert(identityOf(fd));
    return {};
  }

  static bool nameLeadsTo(int fd, const char* name, bool onlyName) {
    struct stat atName {};
    struct stat opened {};
    if (fd == kLinkAtName) {
      return !onlyName && ::lstat(name, &atName) == 0 && S_ISLNK(atName.st_mode);
    }
    if (::lstat(name, &atName) != 0 || ::fstat(fd, &opened) != 0) return false;
    if (atName.st_dev != opened.st_dev || atName.st_ino != opened.st_ino) return false;
    return !onlyName || (S_ISREG(opened.st_mode) && opened.st_nlink == 1);
  }

  static bool isDirectory(int fd) { return fd != kLinkAtName && S_ISDIR(statOf(fd).st_mode); }

  static OsResult deleteName(int /*fd*/, const char* name) {
    if (::unlink(name) == 0 || errno == ENOENT) return {};
    return failed(errno, Call::Transfer);
  }

  static FileHandle tokenOf(int fd) { return FileHandle(fd); }
};

class WebOs final : public Os {
 public:
  OsResult read(Stream from, std::span<char> into) override {
    if (from != Stream::Input) return failedAs(OsError::Other);
    const int most = static_cast<int>(std::min(into.size(), kMaxTransfer));
    const int now = pageReadNow(into.data(), most);
    return {static_cast<std::size_t>(now >= 0 ? now : pageReadLater(into.data(), most))};
  }

  OsResult write(Stream to, std::span<const char> bytes) override {
    if (to != Stream::Output) return failedAs(OsError::Other);
    for (std::size_t done = 0; done < bytes.size();) {
      const std::size_t piece = std::min(bytes.size() - done, kMaxTransfer);
      pageWrite(bytes.data() + done, static_cast<int>(piece));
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

  OsResult seek(FileHandle file, std::int64_t offset) override {
    if (::lseek(fdOf(file), static_cast<off_t>(offset), SEEK_SET) < 0) {
      return failed(errno, Call::Transfer);
    }
    return {};
  }

  OsResult writeFile(FileHandle file, std::span<const char> bytes) override {
    return writeAll(fdOf(file), bytes);
  }

  OsResult truncate(FileHandle file) override {
    if (const OsResult moved = seek(file, 0); !moved.ok()) return moved;
    if (::ftruncate(fdOf(file), 0) != 0) return failed(errno, Call::Transfer);
    return {};
  }

  OsResult close(FileHandle file) override {
    heldFiles().erase(identityOf(fdOf(file)));
    if (::close(fdOf(file)) != 0) return failed(errno, Call::Transfer);
    return {};
  }

  OsResult openRegularFile(const char* name, FileHandle* file) override {
    struct stat looked {};
    if (::stat(name, &looked) != 0 || !S_ISREG(looked.st_mode)) return failedAs(OsError::NotFound);
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(errno, Call::OpenRead);
    *file = FileHandle(fd);
    return {};
  }

  OsResult readFile(FileHandle file, std::span<char> into) override {
    const ssize_t n = ::read(fdOf(file), into.data(), into.size());
    if (n < 0) return failed(errno, Call::Transfer);
    return {static_cast<std::size_t>(n)};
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

}  // namespace quern
