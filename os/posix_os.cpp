// The operating system on POSIX systems: the only file that speaks to it, with the C library's
// file calls it shares with the page (c_files.h). Its steps and names follow windows_os.cpp
// beside it, so that the two can be read side by side.
#include <array>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "os/c_files.h"
#include "os/os.h"
#include "os/path_list.h"
#include "os/replacing_open.h"

namespace quern {
namespace {

using c_files::Call;
using c_files::Descriptor;
using c_files::failed;
using c_files::failedAs;
using c_files::statOf;
using replacing::Deleted;
using replacing::Deletion;

// What one read of the list of locks takes, and room for one file's name in it.
constexpr std::size_t kListPiece = 4096;
constexpr std::size_t kListNameBytes = 64;
// A private name taken by something else already gives way to another, this many times.
constexpr int kAsideAttempts = 16;
// How long a file that came aside in another's place may stay held before the run gives up on
// it (invariant 2).
constexpr int kAsideWaits = 50;
constexpr long kAsideWaitNanoseconds = 1000000;

int fdOfStream(Stream stream) {
  return stream == Stream::Input ? STDIN_FILENO : STDOUT_FILENO;
}

// Waits until a stream left non-blocking by whoever started us is ready again; 0 when it is. A
// stream in error also counts as ready: the call that follows reports the error.
int waitUntilReady(int fd, bool forWriting) {
  pollfd ready{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// What the system lists of a file's locks and leases, read without opening the file.
enum class Listed { Held, Free, Unknown };

// /proc/locks has a line per lock or lease: "1: FLOCK ADVISORY WRITE 2001 08:01:7864554 0 EOF",
// the file as its device's major and minor number in hex and its inode number. With a kind, only
// that kind counts ("LEASE"), and with a type, only that type ("WRITE").
Listed listedFor(const struct stat& file, std::string_view kind = {}, std::string_view type = {}) {
  c_files::Opened list = c_files::openFile("/proc/locks", O_RDONLY);
  if (!list.file.open()) return Listed::Unknown;
  std::string all;
  std::array<char, kListPiece> piece{};
  for (;;) {
    const OsResult got = c_files::readSome(list.file.fd(), piece, Call::Read);
    if (!got.ok()) return Listed::Unknown;
    if (got.count == 0) break;
    all.append(piece.data(), got.count);
  }
  std::array<char, kListNameBytes> wanted{};
  (void)std::snprintf(wanted.data(), wanted.size(), " %02x:%02x:%" PRIuMAX " ",
                      ::major(file.st_dev), ::minor(file.st_dev),
                      static_cast<std::uintmax_t>(file.st_ino));
  for (std::size_t at = all.find(wanted.data()); at != std::string::npos;
       at = all.find(wanted.data(), at + 1)) {
    const std::size_t begins = all.rfind('\n', at) + 1;  // npos + 1: the first line
    const std::string_view line = std::string_view(all).substr(begins, at - begins);
    if ((kind.empty() || line.find(kind) != std::string_view::npos) &&
        (type.empty() || line.find(type) != std::string_view::npos)) {
      return Listed::Held;
    }
  }
  return Listed::Free;
}

// The two kinds of hold other programs take: flock, and record locks (fcntl, lockf and
// open-file-description locks), which see each other but not flock.
OsResult takeFlock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno != EINTR) return failed(errno, Call::Hold);
  }
}

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

// flock, and a look for record locks, since taking one needs write access.
OsResult holdAsFound(int fd) {
  if (const OsResult flocked = takeFlock(fd); !flocked.ok()) return flocked;
  struct flock range = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return failed(errno, Call::Hold);
  if (range.l_type != F_UNLCK) return failedAs(OsError::InUse);
  return {};
}

// Opens for reading or writing the very file that an O_PATH descriptor stands for, through /proc;
// without /proc, by its name, and only if the name still leads to that file.
c_files::Opened reopen(const Descriptor& looked, const char* name, int access) {
  const std::string itself = "/proc/self/fd/" + std::to_string(looked.fd());
  c_files::Opened opened = c_files::openFile(itself.c_str(), access);
  if (opened.error != ENOENT) return opened;
  opened = c_files::openFile(name, access | O_NOFOLLOW);
  if (opened.file.open() && !c_files::sameFile(statOf(opened.file.fd()), statOf(looked.fd()))) {
    return {Descriptor(), ENOENT};  // it changed: as good as gone
  }
  return opened;
}

// The calls the replacing open is made of, as replacing_open.h describes them.
struct Calls {
  using Handle = Descriptor;
  using Name = const char*;
  using Opened = replacing::Opened<Descriptor>;

  static Opened createNew(const char* name) {
    c_files::Opened created = c_files::createExclusive(name);
    if (!created.file.open()) {
      return Opened(failed(created.error, Call::Open), /*taken=*/created.error == EEXIST);
    }
    return Opened(std::move(created.file));
  }

  // First opened as a path alone, which meets no hold: the system's list tells whether another
  // program holds it (3). Then reading and writing, else writing, else reading; a symbolic link
  // stays the path it was opened as, to be looked at, never through.
  static Opened holdWhatIsThere(const char* name) {
    c_files::Opened looked = c_files::openFile(name, O_PATH | O_NOFOLLOW);
    if (!looked.file.open()) return Opened(failed(looked.error, Call::Open));
    const struct stat found = statOf(looked.file.fd());
    if (S_ISLNK(found.st_mode)) return Opened(std::move(looked.file));
    if (listedFor(found) == Listed::Held) return Opened(failedAs(OsError::InUse));
    int error = EACCES;
    for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
      c_files::Opened opened = reopen(looked.file, name, access);
      if (opened.file.open()) {
        if (const OsResult held = holdAsFound(opened.file.fd()); !held.ok()) return Opened(held);
        return Opened(std::move(opened.file), /*mayWrite=*/access != O_RDONLY);
      }
      error = opened.error;
      if (error != EACCES && error != EISDIR) break;
    }
    return Opened(failed(error, Call::Open));
  }

  // Both ways, so every other program sees the file held, whatever it asks.
  static OsResult holdExclusive(const Descriptor& file) {
    if (const OsResult flocked = takeFlock(file.fd()); !flocked.ok()) return flocked;
    struct flock range = wholeFile(F_WRLCK);
    for (;;) {
      if (::fcntl(file.fd(), F_OFD_SETLK, &range) == 0) return {};
      if (errno != EINTR) return failed(errno, Call::Hold);
    }
  }

  static bool nameLeadsTo(const Descriptor& file, const char* name, bool onlyName) {
    return c_files::nameLeadsTo(file.fd(), name, onlyName);
  }

  static bool isDirectory(const Descriptor& file) { return S_ISDIR(statOf(file.fd()).st_mode); }

  // Moved aside to a private name in the same folder, by a rename that replaces nothing, the
  // name can no longer change under the run: what was moved is deleted if it is the file held,
  // and otherwise put back (invariant 2).
  static Deleted deleteName(const Descriptor& held, const char* name) {
    std::string aside;
    for (int attempt = 0;; ++attempt) {
      aside = asideName(name, attempt);
      const int error = renamed(name, aside.c_str(), RENAME_NOREPLACE);
      if (error == 0) break;
      if (error == ENOENT) return {Deletion::Elsewhere, {}};  // gone already
      // EINVAL: a file system that cannot rename without replacing, as good as one that cannot
      // delete.
      if (error != EEXIST || attempt + 1 == kAsideAttempts) {
        return {Deletion::Failed, failed(error, Call::Transfer)};
      }
    }
    if (c_files::nameLeadsTo(held.fd(), aside.c_str(), /*onlyName=*/false)) {
      if (::unlink(aside.c_str()) == 0) return {};
      const int error = errno;
      putBack(aside, name);
      return {Deletion::Failed, failed(error, Call::Transfer)};
    }
    putBack(aside, name);
    return {Deletion::Elsewhere, {}};
  }

  static FileHandle fileOf(Descriptor file) { return FileHandle(systemOs(), file.giveUp()); }

 private:
  static std::string asideName(const char* name, int attempt) {
    const std::string_view whole(name);
    const std::size_t slash = whole.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? "" : whole.substr(0, slash + 1);
    return std::string(folder) + ".quern-aside-" + std::to_string(::getpid()) + "-" +
           std::to_string(attempt);
  }

  static int renamed(const char* from, const char* to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags) == 0 ? 0 : errno;
  }

  // Deletes what stands at the private name if this run can hold it, as it would at the name:
  // no other program holds it and it is no directory. Another program holding it is given a few
  // moments to let it go, if asked: a run that made it finds its name elsewhere at once.
  static bool deletedIfFree(const std::string& aside, int moments) {
    for (int moment = 0;; ++moment) {
      const Opened there = holdWhatIsThere(aside.c_str());
      if (there.outcome.ok()) {
        return !isDirectory(there.handle) && nameLeadsTo(there.handle, aside.c_str(), false) &&
               ::unlink(aside.c_str()) == 0;
      }
      if (there.outcome.error != OsError::InUse || moment >= moments) return false;
      const timespec wait{0, kAsideWaitNanoseconds};
      (void)::nanosleep(&wait, nullptr);
    }
  }

  // Removes the private name if the name leads to the same again: back already, by another name
  // of it put there meanwhile.
  static bool removedIfBack(const std::string& aside, const char* name) {
    struct stat atName {};
    struct stat moved {};
    return ::lstat(name, &atName) == 0 && ::lstat(aside.c_str(), &moved) == 0 &&
           c_files::sameFile(atName, moved) && ::unlink(aside.c_str()) == 0;
  }

  // Puts what was moved aside, and is not this run's to delete, back at the name. If the name
  // leads to it again, the private name goes. If the name was taken by something else, one of the
  // two that no other program holds goes, as it would at the name, and the other keeps the name;
  // whatever a swap brings aside that is held elsewhere goes round again, and only two files held
  // by others, or a name changing at every try, can leave one under the private name.
  static void putBack(const std::string& aside, const char* name) {
    for (int attempt = 0; attempt < kAsideAttempts; ++attempt) {
      if (renamed(aside.c_str(), name, RENAME_NOREPLACE) != EEXIST) return;
      if (removedIfBack(aside, name) || deletedIfFree(aside, 0)) return;
      if (renamed(aside.c_str(), name, RENAME_EXCHANGE) != 0) continue;  // changed once more
      if (removedIfBack(aside, name) || deletedIfFree(aside, kAsideWaits)) return;
      // What the exchange brought aside is held elsewhere, and the name may have changed again
      // since: another round, so that it does not stay under the private name.
    }
  }
};

class PosixOs final : public c_files::FileCalls {
 public:
  OsResult read(Stream from, std::span<char> into) override {
    return c_files::readSome(fdOfStream(from), into, Call::Transfer, waitUntilReady);
  }

  OsResult write(Stream to, std::span<const char> bytes) override {
    return c_files::writeAll(fdOfStream(to), bytes, waitUntilReady);
  }

  bool isOpen(Stream stream) override { return ::fcntl(fdOfStream(stream), F_GETFD) != -1; }

  bool isInteractive(Stream stream) override { return ::isatty(fdOfStream(stream)) == 1; }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    return replacing::createHeldFile<Calls>(name, file);
  }

  OsResult close(FileHandle file) override {
    return c_files::closeFile(static_cast<int>(takeToken(file)));
  }

  // Looks before it opens, so a FIFO or a device at the name is never opened, nor a file that
  // another program holds with a lease a reader would break (3).
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    struct stat looked {};
    if (::stat(name, &looked) != 0 || !S_ISREG(looked.st_mode)) {
      return failedAs(OsError::NotFound);
    }
    if (listedFor(looked, "LEASE", "WRITE") == Listed::Held) return failedAs(OsError::Refused);
    return c_files::openLooked(name, looked, *this, file);
  }

  std::vector<std::string> pathDirectories() override {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    return splitPathList(path, ':', PathQuotes::Ordinary);
  }

  std::string programDirectory() override {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    const std::string_view program(path.data(), static_cast<std::size_t>(length));
    return std::string(program.substr(0, program.find_last_of('/')));  // "" for the root
  }

  char directorySeparator() const override { return '/'; }
};

}  // namespace

Os& systemOs() {
  static PosixOs os;
  return os;
}

void prepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace quern
