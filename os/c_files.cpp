#include "os/c_files.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace quern::c_files {
namespace {

constexpr int kFirstPrivateFd = 3;
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// A new file may be read and written by all that the user's umask allows.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

// Moves a new descriptor above the standard ones.
Opened keptAboveStandard(Opened opened) {
  if (!opened.file.open() || opened.file.fd() >= kFirstPrivateFd) return opened;
  const int moved = ::fcntl(opened.file.fd(), F_DUPFD_CLOEXEC, kFirstPrivateFd);
  if (moved < 0) {
    const int error = errno;
    return {Descriptor(), error};
  }
  return {Descriptor(moved), 0};
}

}  // namespace

OsError kindOf(int error, Call call) {
  switch (error) {
    case 0:
      return OsError::None;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      // A lock, or a lease met by a non-blocking open; a file whose read would wait.
      if (call == Call::Hold || call == Call::Open) return OsError::InUse;
      return call == Call::OpenRead || call == Call::Read ? OsError::Refused : OsError::Other;
    case EACCES:
      // fcntl's record locks answer a held lock with EACCES on some systems.
      return call == Call::Hold ? OsError::InUse : OsError::Refused;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:  // no file can have that name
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

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) (void)::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  // A failed close changes nothing for a file the program no longer uses.
  if (fd_ >= 0) (void)::close(fd_);
}

Opened openFile(const char* name, int flags, mode_t mode) {
  for (;;) {
    const int fd = ::open(name, flags | kOpenFlags, mode);
    if (fd >= 0) return keptAboveStandard({Descriptor(fd), 0});
    if (errno != EINTR) return {Descriptor(), errno};
  }
}

Opened createExclusive(const char* name) {
  return openFile(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kNewFileMode);
}

struct stat statOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) info.st_mode = 0;
  return info;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool nameLeadsTo(int fd, const char* name, bool onlyName) {
  struct stat atName {};
  if (::lstat(name, &atName) != 0) return false;
  const struct stat opened = statOf(fd);
  if (opened.st_mode == 0 || !sameFile(atName, opened)) return false;
  return !onlyName || (S_ISREG(opened.st_mode) && opened.st_nlink == 1);
}

OsResult openLooked(const char* name, const struct stat& looked, Os& owner, FileHandle* file) {
  Opened opened = openFile(name, O_RDONLY);
  if (!opened.file.open()) return failed(opened.error, Call::OpenRead);
  const struct stat found = statOf(opened.file.fd());
  if (!S_ISREG(found.st_mode) || !sameFile(found, looked)) return failedAs(OsError::Other);
  *file = FileHandle(owner, opened.file.giveUp());
  return {};
}

OsResult readSome(int fd, std::span<char> into, Call call, WaitUntilReady wait) {
  for (;;) {
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n)};
    const int error = errno;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && wait != nullptr) {
      if (const int waited = wait(fd, false); waited != 0) return failed(waited, call);
      continue;
    }
    return failed(error, call);
  }
}

OsResult writeAll(int fd, std::span<const char> bytes, WaitUntilReady wait) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    const int error = n == 0 ? EIO : errno;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && wait != nullptr) {
      if (const int waited = wait(fd, true); waited != 0) {
        return failed(waited, Call::Transfer, done);
      }
      continue;
    }
    return failed(error, Call::Transfer, done);
  }
  return {done};
}

OsResult closeFile(int fd) {
  // After EINTR the descriptor is already gone here: retrying could close another one.
  if (::close(fd) == 0 || errno == EINTR) return {};
  return failed(errno, Call::Transfer);
}

OsResult FileCalls::seek(const FileHandle& file, std::int64_t offset) {
  if (::lseek(fdOf(file), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return failed(errno, Call::Transfer);
  }
  return {};
}

OsResult FileCalls::writeFile(const FileHandle& file, std::span<const char> bytes) {
  return writeAll(fdOf(file), bytes);
}

OsResult FileCalls::truncate(const FileHandle& file) {
  if (const OsResult moved = seek(file, 0); !moved.ok()) return moved;
  for (;;) {
    if (::ftruncate(fdOf(file), 0) == 0) return {};
    if (errno != EINTR) return failed(errno, Call::Transfer);
  }
}

OsResult FileCalls::readFile(const FileHandle& file, std::span<char> into) {
  return readSome(fdOf(file), into, Call::Read);
}

}  // namespace quern::c_files
