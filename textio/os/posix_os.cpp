// The operating system on POSIX systems: the only file that speaks to it. Its steps and names
// follow windows_os.cpp beside it, so that the two can be read side by side.
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/os/os.h"
#include "textio/os/path_list.h"

namespace quern {
namespace {

constexpr int kFirstPrivateFd = 3;
// A name that keeps changing under the run gives up after this many tries (invariant 4).
constexpr int kCreateAttempts = 16;
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// What a failed call was doing: one code means different things to different calls.
enum class Call {
  Open,      // opening the report's name
  Hold,      // taking or looking for a lock
  OpenRead,  // opening a file to read it
  Transfer,  // reading, writing, positioning, cutting, closing, deleting
};

// The one place where an errno becomes one of the program's kinds of failure.
OsError kindOf(int error, Call call) {
  switch (error) {
    case 0:
      return OsError::None;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      // A lock, or a lease that a non-blocking open meets. Streams wait instead of failing.
      if (call == Call::Hold || call == Call::Open) return OsError::InUse;
      return call == Call::OpenRead ? OsError::Refused : OsError::Other;
    case EACCES:
      // fcntl's record locks answer a held lock with EACCES on some systems.
      return call == Call::Hold ? OsError::InUse : OsError::Refused;
    case ENOENT:
    case ENOTDIR:
      return OsError::NotFound;
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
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

int fdOf(Stream stream) {
  return stream == Stream::Input ? STDIN_FILENO : STDOUT_FILENO;
}

int fdOf(FileHandle file) {
  return static_cast<int>(file.token());
}

void closeQuietly(int fd) {
  if (fd >= 0) (void)::close(fd);
}

// Waits until a descriptor left non-blocking by whoever started us is ready again. A stream
// in error also counts as ready: the call that follows reports the error.
bool waitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

OsResult readSome(int fd, std::span<char> into) {
  for (;;) {
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n)};
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(fd, POLLIN)) continue;
    return failed(errno, Call::Transfer);
  }
}

OsResult writeAll(int fd, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return failed(EIO, Call::Transfer, done);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitUntilReady(fd, POLLOUT)) return failed(errno, Call::Transfer, done);
    } else if (errno != EINTR) {
      return failed(errno, Call::Transfer, done);
    }
  }
  return {done};
}

OsResult seekTo(int fd, std::int64_t offset) {
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return failed(errno, Call::Transfer);
  return {};
}

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Moves a new descriptor above the standard ones, so that a closed standard stream is never
// replaced by one of our files. -1 with errno set when that fails.
int keepAboveStandard(int fd) {
  if (fd < 0 || fd >= kFirstPrivateFd) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstPrivateFd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

// Opens the name itself, never what a link there leads to, without waiting on a FIFO or a device.
int openName(const char* name, int flags, mode_t mode = 0) {
  return keepAboveStandard(openRetrying(name, flags | kOpenFlags, mode));
}

// Creates the file at the name, which must be free: a link planted there is not followed.
int createNew(const char* name) {
  return openName(name, O_RDWR | O_CREAT | O_EXCL, 0666);
}

// Opens what is at the name with as much access as this user has: reading and writing, else
// writing, else reading. A symbolic link is opened as itself, to be looked at, never through.
int openExisting(const char* name, bool* writable) {
  for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
    *writable = access != O_RDONLY;
    if (const int fd = openName(name, access); fd >= 0) return fd;
    if (errno == ELOOP) {
      *writable = false;
      return openName(name, O_PATH);
    }
    if (errno != EACCES && errno != EISDIR) return -1;
  }
  return -1;
}

struct stat statOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) info.st_mode = 0;
  return info;
}

bool isLink(int fd) {
  return S_ISLNK(statOf(fd).st_mode);
}

bool isDirectory(int fd) {
  return S_ISDIR(statOf(fd).st_mode);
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

// Holds a file found at the name, as far as this user's access allows: flock, and a look for
// record locks, since taking one needs write access. A link cannot be held.
OsResult holdExisting(int fd) {
  if (isLink(fd)) return {};
  if (const OsResult flocked = takeFlock(fd); !flocked.ok()) return flocked;
  struct flock range = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return failed(errno, Call::Hold);
  if (range.l_type != F_UNLCK) return failedAs(OsError::InUse);
  return {};
}

// Holds a file to write both ways, so every other program sees it held, whatever it asks.
OsResult holdExclusive(int fd) {
  if (const OsResult flocked = takeFlock(fd); !flocked.ok()) return flocked;
  struct flock range = wholeFile(F_WRLCK);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return {};
    if (errno != EINTR) return failed(errno, Call::Hold);
  }
}

// Whether the name leads to the open file itself (or link), and, with onlyName, whether that is
// a regular file no other name leads to. Anything that cannot be asked counts as no.
bool nameLeadsTo(int fd, const char* name, bool onlyName) {
  struct stat atName {};
  struct stat opened {};
  if (::lstat(name, &atName) != 0 || ::fstat(fd, &opened) != 0) return false;
  if (atName.st_dev != opened.st_dev || atName.st_ino != opened.st_ino) return false;
  return !onlyName || (S_ISREG(opened.st_mode) && opened.st_nlink == 1);
}

// Deletes the name, which was found to lead to the open file; that it is gone already will do.
OsResult deleteName(const char* name) {
  if (::unlink(name) == 0 || errno == ENOENT) return {};
  return failed(errno, Call::Transfer);
}

// What clearing the report's name found, and so what the run does next.
enum class AtName {
  Gone,     // nothing is there any more, or the name led elsewhere: create the file anew
  Keep,     // a file that could not be deleted, held: the one to use
  Held,     // another program holds the file
  Refused,  // it stays, and the run cannot go on
};

struct Cleared {
  AtName found = AtName::Gone;
  int kept = -1;  // with Keep
  OsResult why;   // with Refused
};

Cleared cleared(AtName found, int fd = -1) {
  closeQuietly(fd);
  return {.found = found, .kept = -1, .why = {}};
}

Cleared refused(OsResult why, int fd = -1) {
  closeQuietly(fd);
  return {.found = AtName::Refused, .kept = -1, .why = why};
}

// Clears the name of what stands there, keeping invariants 2 to 6 of os.h.
Cleared clearName(const char* name) {
  bool writable = false;
  const int existing = openExisting(name, &writable);
  if (existing < 0) {
    const OsResult opened = failed(errno, Call::Open);
    if (opened.error == OsError::NotFound) return cleared(AtName::Gone);  // gone meanwhile
    if (opened.error == OsError::InUse) return cleared(AtName::Held);     // a lease
    return refused(opened);                                               // 6
  }
  if (const OsResult held = holdExisting(existing); !held.ok()) {
    if (held.error == OsError::InUse) return cleared(AtName::Held, existing);
    return refused(held, existing);
  }
  if (!nameLeadsTo(existing, name, /*onlyName=*/false))
    return cleared(AtName::Gone, existing);  // 4
  if (isDirectory(existing)) return refused(failedAs(OsError::Refused), existing);
  const OsResult deleted = deleteName(name);  // 2, 3
  if (deleted.ok()) return cleared(AtName::Gone, existing);
  if (!writable || !nameLeadsTo(existing, name, /*onlyName=*/true)) {
    return refused(deleted, existing);  // 5
  }
  return {.found = AtName::Keep, .kept = existing, .why = {}};
}

// The last steps before a file is written: hold it, and confirm the name still leads to it
// alone (invariant 1).
OsResult holdToWrite(int fd, const char* name, FileHandle* file) {
  if (const OsResult held = holdExclusive(fd); !held.ok()) {
    closeQuietly(fd);  // another run reached the file before us
    return held;
  }
  if (!nameLeadsTo(fd, name, /*onlyName=*/true)) {
    closeQuietly(fd);  // ... and has already replaced it
    return failedAs(OsError::InUse);
  }
  *file = FileHandle(fd);
  return {};
}

class PosixOs final : public Os {
 public:
  OsResult read(Stream from, std::span<char> into) override { return readSome(fdOf(from), into); }

  OsResult write(Stream to, std::span<const char> bytes) override {
    return writeAll(fdOf(to), bytes);
  }

  bool isOpen(Stream stream) override { return ::fcntl(fdOf(stream), F_GETFD) != -1; }

  bool isInteractive(Stream stream) override { return ::isatty(fdOf(stream)) == 1; }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      if (const int created = createNew(name); created >= 0) {
        return holdToWrite(created, name, file);
      }
      if (errno != EEXIST) return failed(errno, Call::Open);
      const Cleared found = clearName(name);
      switch (found.found) {
        case AtName::Gone:
          continue;
        case AtName::Keep:
          return holdToWrite(found.kept, name, file);
        case AtName::Held:
          return failedAs(OsError::InUse);
        case AtName::Refused:
          return found.why.ok() ? failedAs(OsError::Refused) : found.why;
      }
    }
    return failedAs(OsError::Refused);
  }

  OsResult seek(FileHandle file, std::int64_t offset) override {
    return seekTo(fdOf(file), offset);
  }

  OsResult writeFile(FileHandle file, std::span<const char> bytes) override {
    return writeAll(fdOf(file), bytes);
  }

  OsResult truncate(FileHandle file) override {
    if (const OsResult moved = seekTo(fdOf(file), 0); !moved.ok()) return moved;
    for (;;) {
      if (::ftruncate(fdOf(file), 0) == 0) return {};
      if (errno != EINTR) return failed(errno, Call::Transfer);
    }
  }

  OsResult close(FileHandle file) override {
    // After EINTR the descriptor is already gone here: retrying could close another one.
    if (::close(fdOf(file)) == 0 || errno == EINTR) return {};
    return failed(errno, Call::Transfer);
  }

  // Looks before it opens, so a FIFO or a device at the name is never opened, and confirms
  // afterwards that it opened what it looked at.
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    struct stat looked {};
    if (::stat(name, &looked) != 0 || !S_ISREG(looked.st_mode)) {
      return failedAs(OsError::NotFound);
    }
    const int fd =
        keepAboveStandard(openRetrying(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd < 0) return failed(errno, Call::OpenRead);
    const struct stat opened = statOf(fd);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != looked.st_dev ||
        opened.st_ino != looked.st_ino) {
      closeQuietly(fd);
      return failedAs(OsError::Other);
    }
    *file = FileHandle(fd);
    return {};
  }

  OsResult readFile(FileHandle file, std::span<char> into) override {
    return readSome(fdOf(file), into);
  }

  std::vector<std::string> pathDirectories() override {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    return splitPathList(path, ':', PathQuotes::Ordinary);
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
