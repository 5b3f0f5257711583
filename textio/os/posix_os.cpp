// The operating system on POSIX systems: the only file that speaks to it. Its steps and names
// follow windows_os.cpp beside it, so that the two can be read side by side.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/os/os.h"
#include "textio/os/path_list.h"
#include "textio/os/replacing_open.h"

namespace quern {
namespace {

using replacing::Call;

constexpr int kFirstPrivateFd = 3;
constexpr std::size_t kMaxPathBytes = 4096;  // PATH_MAX on Linux
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// A new file may be read and written by all that the user's umask allows.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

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

struct stat statOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) info.st_mode = 0;
  return info;
}

bool isLink(int fd) {
  return S_ISLNK(statOf(fd).st_mode);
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

// The calls the replacing open is made of, as replacing_open.h describes them.
struct Calls {
  using Handle = int;
  using Name = const char*;

  static int none() { return -1; }
  static bool usable(int fd) { return fd >= 0; }
  static void release(int fd) { closeQuietly(fd); }
  static OsResult failedNow(Call call) { return failed(errno, call); }

  // A link planted at the name is not followed.
  static int createNew(const char* name) {
    return openName(name, O_RDWR | O_CREAT | O_EXCL, kNewFileMode);
  }

  static bool nameTaken() { return errno == EEXIST; }

  // Reading and writing, else writing, else reading. A symbolic link is opened as itself, to be
  // looked at, never through.
  static int openExisting(const char* name, bool* writable) {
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

  // flock, and a look for record locks, since taking one needs write access.
  static OsResult holdExisting(int fd) {
    if (isLink(fd)) return {};
    if (const OsResult flocked = takeFlock(fd); !flocked.ok()) return flocked;
    struct flock range = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return failed(errno, Call::Hold);
    if (range.l_type != F_UNLCK) return failedAs(OsError::InUse);
    return {};
  }

  // Both ways, so every other program sees the file held, whatever it asks.
  static OsResult holdExclusive(int fd) {
    if (const OsResult flocked = takeFlock(fd); !flocked.ok()) return flocked;
    struct flock range = wholeFile(F_WRLCK);
    for (;;) {
      if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return {};
      if (errno != EINTR) return failed(errno, Call::Hold);
    }
  }

  static bool nameLeadsTo(int fd, const char* name, bool onlyName) {
    struct stat atName {};
    struct stat opened {};
    if (::lstat(name, &atName) != 0 || ::fstat(fd, &opened) != 0) return false;
    if (atName.st_dev != opened.st_dev || atName.st_ino != opened.st_ino) return false;
    return !onlyName || (S_ISREG(opened.st_mode) && opened.st_nlink == 1);
  }

  static bool isDirectory(int fd) { return S_ISDIR(statOf(fd).st_mode); }

  // A name gone already will do. A link cannot be held, so between the look and the deletion
  // lies the one short window of invariant 3.
  static OsResult deleteName(int /*fd*/, const char* name) {
    if (::unlink(name) == 0 || errno == ENOENT) return {};
    return failed(errno, Call::Transfer);
  }

  static FileHandle tokenOf(int fd) { return FileHandle(fd); }
};

class PosixOs final : public Os {
 public:
  OsResult read(Stream from, std::span<char> into) override { return readSome(fdOf(from), into); }

  OsResult write(Stream to, std::span<const char> bytes) override {
    return writeAll(fdOf(to), bytes);
  }

  bool isOpen(Stream stream) override { return ::fcntl(fdOf(stream), F_GETFD) != -1; }

  bool isInteractive(Stream stream) override { return ::isatty(fdOf(stream)) == 1; }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    return replacing::createHeldFile<Calls>(name, file);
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

  std::string programDirectory() override {
    std::array<char, kMaxPathBytes> path{};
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
