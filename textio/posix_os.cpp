#include "textio/posix_os.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quern {
namespace {

constexpr int kFirstPrivateFd = 3;

// Moves a new descriptor above the standard ones, so that a closed standard stream is never
// replaced by one of our files.
OpenResult keepAboveStandard(int fd) {
  if (fd >= kFirstPrivateFd) return {fd, 0};
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstPrivateFd);
  const int error = errno;
  ::close(fd);
  if (moved < 0) return {-1, error};
  return {moved, 0};
}

}  // namespace

PosixOs::PosixOs() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

IoResult PosixOs::read(int fd, std::span<char> into) {
  for (;;) {
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

IoResult PosixOs::write(int fd, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return {done, EIO};
    } else if (errno != EINTR) {
      return {done, errno};
    }
  }
  return {done, 0};
}

int PosixOs::seek(int fd, std::int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int PosixOs::truncate(int fd) {
  for (;;) {
    if (::ftruncate(fd, 0) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int PosixOs::close(int fd) {
  // After EINTR the descriptor is gone on this platform: retrying could close another one.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

bool PosixOs::isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

bool PosixOs::isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

int PosixOs::removeFile(const char* name) {
  return ::unlink(name) == 0 ? 0 : errno;
}

OpenResult PosixOs::openReportFile(const char* name) {
  int fd = -1;
  do {
    fd = ::open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, errno};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return {-1, EINVAL};
  }
  return keepAboveStandard(fd);
}

int PosixOs::holdExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

OpenResult PosixOs::openForReading(const char* name, bool followLink) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
  int fd = -1;
  do {
    fd = ::open(name, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, errno};
  return keepAboveStandard(fd);
}

std::int64_t PosixOs::regularFileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

const char* PosixOs::environment(const char* name) {
  return std::getenv(name);
}

}  // namespace quern
