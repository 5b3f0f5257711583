// The operating system on POSIX systems: the only file that speaks to it.
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/os.h"

namespace quern {
namespace {

constexpr int kFirstPrivateFd = 3;
// Names planted again and again at the report's name give up after this many tries.
constexpr int kCreateAttempts = 16;
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The one place where an errno becomes one of the program's kinds of failure.
OsError kindOf(int error) {
  switch (error) {
    case 0:
      return OsError::None;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return OsError::WouldBlock;
    case ENOENT:
    case ENOTDIR:
      return OsError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
      return OsError::Refused;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return OsError::NoRoom;
    case EPIPE:
      return OsError::Broken;
    default:
      return OsError::Other;
  }
}

OsResult failed(int error, std::size_t count = 0) {
  return {count, kindOf(error), error};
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
    return failed(errno);
  }
}

OsResult writeAll(int fd, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return failed(EIO, done);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitUntilReady(fd, POLLOUT)) return failed(errno, done);
    } else if (errno != EINTR) {
      return failed(errno, done);
    }
  }
  return {done};
}

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Opens without following a link at the name and without waiting on a FIFO or a device.
int openName(const char* name, int flags, mode_t mode = 0) {
  return openRetrying(name, flags | kOpenFlags, mode);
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

// The two kinds of hold other programs take: flock, and record locks (fcntl, lockf and
// open-file-description locks), which see each other but not flock.
OsError takeFlock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return OsError::None;
    if (errno == EWOULDBLOCK) return OsError::InUse;
    if (errno != EINTR) return kindOf(errno);
  }
}

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

// Whether any process holds a record lock on the file. Asking needs no write access, so this
// works on a file this user may only read or only write.
OsError lookForRecordLocks(int fd) {
  struct flock range = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return kindOf(errno);
  return range.l_type == F_UNLCK ? OsError::None : OsError::InUse;
}

// Holds our own file both ways, so every other program sees it held, whatever it asks.
OsError holdExclusive(int fd) {
  if (const OsError error = takeFlock(fd); error != OsError::None) return error;
  struct flock range = wholeFile(F_WRLCK);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return OsError::None;
    if (errno == EAGAIN || errno == EACCES) return OsError::InUse;
    if (errno != EINTR) return kindOf(errno);
  }
}

// Whether the name still leads to the open file, and to it alone.
bool nameLeadsTo(const char* name, int fd, bool onlyName) {
  struct stat atName {};
  struct stat opened {};
  if (::lstat(name, &atName) != 0 || ::fstat(fd, &opened) != 0) return false;
  return S_ISREG(opened.st_mode) && atName.st_dev == opened.st_dev &&
         atName.st_ino == opened.st_ino && (!onlyName || opened.st_nlink == 1);
}

// Opens what is at the name, never through a symbolic link, with as much access as this user
// has: reading and writing, else writing, else reading. Sets *writable for the first.
int openExisting(const char* name, bool* writable) {
  *writable = false;
  int fd = openName(name, O_RDWR);
  if (fd >= 0) {
    *writable = true;
    return fd;
  }
  if (errno != EACCES && errno != EISDIR) return -1;
  fd = openName(name, O_WRONLY);
  if (fd >= 0 || (errno != EACCES && errno != EISDIR)) return fd;
  return openName(name, O_RDONLY);
}

// What became of the thing at the report's name.
struct Cleared {
  bool again = false;  // it is gone: create the file anew
  int kept = -1;       // it could not be deleted, and is the file to use
  OsResult refusal;    // otherwise: why it stays
};

// Deletes what is at the name, unless another program holds it. A file is held before it is
// deleted and confirmed to be what the name still leads to, so a file another program holds is
// never deleted. A regular file that cannot be deleted is kept open for use, if the name alone
// leads to it and this user may write it.
Cleared clearName(const char* name) {
  const auto deleted = [name]() -> Cleared {
    if (::unlink(name) == 0 || errno == ENOENT) return {.again = true, .kept = -1, .refusal = {}};
    return {.again = false, .kept = -1, .refusal = failed(errno)};
  };
  bool writable = false;
  const int existing = keepAboveStandard(openExisting(name, &writable));
  if (existing < 0) {
    if (errno == ENOENT) return {.again = true, .kept = -1, .refusal = {}};  // gone meanwhile
    return deleted();  // a symbolic link, or a file this user may not open: nothing to hold
  }
  OsError held = takeFlock(existing);
  if (held == OsError::None) held = lookForRecordLocks(existing);
  if (held != OsError::None) {
    closeQuietly(existing);
    return {.again = false, .kept = -1, .refusal = failedAs(held)};
  }
  if (!nameLeadsTo(name, existing, /*onlyName=*/false)) {
    closeQuietly(existing);  // not a regular file, or replaced meanwhile
    return deleted();
  }
  Cleared cleared = deleted();
  if (cleared.again || !writable || !nameLeadsTo(name, existing, /*onlyName=*/true)) {
    closeQuietly(existing);
    return cleared;
  }
  cleared.kept = existing;  // emptied before the first record
  return cleared;
}

// The last steps for a file we will write: hold it, and confirm the name still leads to it.
OsResult holdToWrite(const char* name, int fd, FileHandle* file) {
  if (const OsError held = holdExclusive(fd); held != OsError::None) {
    closeQuietly(fd);  // another run reached the file before us
    return failedAs(held);
  }
  if (!nameLeadsTo(name, fd, /*onlyName=*/true)) {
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

  // Creates the file exclusively, so a name planted after the deletion is never opened for
  // writing; what stands at the name is cleared away first, unless another program holds it.
  OsResult createHeldFile(const char* name, FileHandle* file) override {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      const int created = keepAboveStandard(openName(name, O_RDWR | O_CREAT | O_EXCL, 0666));
      if (created >= 0) return holdToWrite(name, created, file);
      if (errno != EEXIST) return failed(errno);
      const Cleared cleared = clearName(name);
      if (cleared.kept >= 0) return holdToWrite(name, cleared.kept, file);
      if (!cleared.again) return cleared.refusal;
    }
    return failedAs(OsError::Refused);
  }

  OsResult seek(FileHandle file, std::int64_t offset) override {
    if (::lseek(fdOf(file), static_cast<off_t>(offset), SEEK_SET) < 0) return failed(errno);
    return {};
  }

  OsResult writeFile(FileHandle file, std::span<const char> bytes) override {
    return writeAll(fdOf(file), bytes);
  }

  OsResult truncate(FileHandle file) override {
    for (;;) {
      if (::ftruncate(fdOf(file), 0) == 0) return {};
      if (errno != EINTR) return failed(errno);
    }
  }

  OsResult close(FileHandle file) override {
    // After EINTR the descriptor is already gone here: retrying could close another one.
    if (::close(fdOf(file)) == 0 || errno == EINTR) return {};
    return failed(errno);
  }

  // Looks before it opens, so a FIFO or a device at the name is never opened, and confirms
  // afterwards that it opened what it looked at.
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    struct stat looked {};
    if (::stat(name, &looked) != 0) return failedAs(OsError::NotFound);
    if (!S_ISREG(looked.st_mode)) return failedAs(OsError::NotFound);
    const int fd =
        keepAboveStandard(openRetrying(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd < 0) return failed(errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != looked.st_dev ||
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

  const char* environment(const char* name) override { return std::getenv(name); }
  char pathListSeparator() const override { return ':'; }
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
