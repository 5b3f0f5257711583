// The operating system on POSIX systems: the only file that speaks to it, with the C library's
// file calls it shares with the page (c_files.h). Its steps and names follow windows_os.cpp
// beside it, so that the two can be read side by side.
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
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

// What one read of the system's lists takes: a list of a hundred thousand locks is read in a few
// dozen reads.
constexpr std::size_t kListPiece = std::size_t{64} * 1024;
constexpr std::size_t kListNameBytes = 64;
// A private name taken by something else already gives way to another, this many times.
constexpr int kAsideAttempts = 16;
// How long a file that came aside in another's place may stay held before the run gives up on
// it (invariant 2).
constexpr int kAsideWaits = 50;
constexpr long kAsideWaitNanoseconds = 1000000;
// What a private name holds after the folder: ".quern-aside-PID-ATTEMPT.NAME".
constexpr std::string_view kAsideMark = ".quern-aside-";
// A name that another run's moved-aside file takes when its own is taken: "NAME.kept-DATE".
constexpr std::size_t kKeptDateBytes = 32;
constexpr int kKeptAttempts = 100;
// What one read of a folder's names takes.
constexpr std::size_t kFolderPiece = 2048;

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

// Each line of one of the system's lists, read in large pieces, until each says it has found
// what it looks for (true); false when the list cannot be read.
template <typename Each>
bool eachLine(const char* list, Each each) {
  c_files::Opened opened = c_files::openFile(list, O_RDONLY);
  if (!opened.file.open()) return false;
  // Left unfilled: only what a read brings in is touched, so a short list costs no more memory.
  const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(kListPiece);
  std::string pending;
  for (;;) {
    const OsResult got =
        c_files::readSome(opened.file.fd(), std::span(piece.get(), kListPiece), Call::Read);
    if (!got.ok()) return false;
    if (got.count == 0) {
      if (!pending.empty()) (void)each(std::string_view(pending));
      return true;
    }
    pending.append(piece.get(), got.count);
    std::size_t begins = 0;
    for (std::size_t ends = pending.find('\n'); ends != std::string::npos;
         ends = pending.find('\n', begins)) {
      if (each(std::string_view(pending).substr(begins, ends - begins))) return true;
      begins = ends + 1;
    }
    pending.erase(0, begins);
  }
}

// How /proc/locks names a file: "MAJOR:MINOR:INODE", the device number of the file system as the
// kernel keeps it. stat gives another on btrfs (one per subvolume) and on an overlay, so it is
// taken from the file's mount (/proc/self/mountinfo: "ID PARENT MAJOR:MINOR ..."). Where the mount
// cannot be told, only the inode number is looked for, on every device: a file that shares it
// with a held one counts as held too.
std::string listedName(int fd) {
  const struct stat found = statOf(fd);
  if (found.st_mode == 0) return {};
  std::array<char, kListNameBytes> name{};
  (void)std::snprintf(name.data(), name.size(), ":%" PRIuMAX " ",
                      static_cast<std::uintmax_t>(found.st_ino));
  std::string inode(name.data());
  // The descriptor's own page in /proc has "mnt_id:\tID".
  constexpr std::string_view kMountId = "mnt_id:";
  std::string mount;
  (void)eachLine(("/proc/self/fdinfo/" + std::to_string(fd)).c_str(), [&](std::string_view line) {
    if (line.substr(0, kMountId.size()) != kMountId) return false;
    const std::size_t begins = line.find_first_not_of(" \t", kMountId.size());
    if (begins != std::string_view::npos) mount = std::string(line.substr(begins)) + " ";
    return true;
  });
  if (mount.empty()) return inode;
  unsigned major = 0;
  unsigned minor = 0;
  bool known = false;
  (void)eachLine("/proc/self/mountinfo", [&](std::string_view line) {
    if (line.substr(0, mount.size()) != mount) return false;
    // The third field: "MAJOR:MINOR", in decimal.
    const std::size_t begins = line.find(' ', mount.size()) + 1;  // npos + 1: none
    const char* const end = line.data() + line.size();
    const auto [colon, first] = std::from_chars(line.data() + begins, end, major);
    known = begins != 0 && first == std::errc() && colon != end && *colon == ':' &&
            std::from_chars(colon + 1, end, minor).ec == std::errc();
    return true;
  });
  if (!known) return inode;
  (void)std::snprintf(name.data(), name.size(), " %02x:%02x", major, minor);
  return name.data() + inode;
}

// What the system lists of a file's locks and leases, read without opening the file (an O_PATH
// descriptor will do).
enum class Listed { Held, Free, Unknown };

// /proc/locks has a line per lock or lease: "1: FLOCK ADVISORY WRITE 2001 08:01:7864554 0 EOF".
// With a kind, only that kind counts ("LEASE"), and with a type, only that type ("WRITE").
Listed listedFor(int fd, std::string_view kind = {}, std::string_view type = {}) {
  const std::string wanted = listedName(fd);
  if (wanted.empty()) return Listed::Unknown;
  bool held = false;
  const bool read = eachLine("/proc/locks", [&](std::string_view line) {
    held = line.find(wanted) != std::string_view::npos &&
           (kind.empty() || line.find(kind) != std::string_view::npos) &&
           (type.empty() || line.find(type) != std::string_view::npos);
    return held;
  });
  if (held) return Listed::Held;
  return read ? Listed::Free : Listed::Unknown;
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

// An open-file-description lock of the whole file, for writing or for reading.
OsResult takeRecordLock(int fd, bool forWriting) {
  struct flock range = wholeFile(forWriting ? F_WRLCK : F_RDLCK);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return {};
    if (errno != EINTR) return failed(errno, Call::Hold);
  }
}

// flock, and the record lock the access allows: a write lock, which every other record lock then
// meets; read-only, a read lock, which keeps out writers, and a look for other readers' locks.
OsResult holdAsFound(int fd, bool writable) {
  if (const OsResult flocked = takeFlock(fd); !flocked.ok()) return flocked;
  if (const OsResult locked = takeRecordLock(fd, writable); !locked.ok()) {
    return locked;
  }
  if (writable) return {};
  struct flock range = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return failed(errno, Call::Hold);
  if (range.l_type != F_UNLCK) return failedAs(OsError::InUse);
  return {};
}

// The signals a person or the system sends to end a program wait while a name is moved aside, so
// that a run told to end finishes that step first and leaves nothing under its private name.
class EndingSignalsWait {
 public:
  EndingSignalsWait() {
    sigset_t ending;
    (void)::sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
      (void)::sigaddset(&ending, signal);
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &ending, &before_) == 0;
  }
  ~EndingSignalsWait() {
    if (blocked_) (void)::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  EndingSignalsWait(const EndingSignalsWait&) = delete;
  EndingSignalsWait& operator=(const EndingSignalsWait&) = delete;

 private:
  sigset_t before_{};
  bool blocked_ = false;
};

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
  // program holds it (3). Only a regular file is opened further, read-only where this user may
  // read it, and held; only then, for writing (which copies a file in an overlay's lower layer
  // up), the hold passing to that open: a program that takes the file in that moment keeps it,
  // and this run finds it held. A symbolic link stays the path it was opened as, to be looked
  // at, never through.
  static Opened holdWhatIsThere(const char* name) {
    c_files::Opened looked = c_files::openFile(name, O_PATH | O_NOFOLLOW);
    if (!looked.file.open()) return Opened(failed(looked.error, Call::Open));
    const struct stat found = statOf(looked.file.fd());
    if (S_ISLNK(found.st_mode)) return Opened(std::move(looked.file));
    // A directory, a FIFO, a socket or a device: never opened, never deleted.
    if (!S_ISREG(found.st_mode)) return Opened(failedAs(OsError::Refused));
    if (listedFor(looked.file.fd()) == Listed::Held) return Opened(failedAs(OsError::InUse));
    c_files::Opened reading = reopen(looked.file, name, O_RDONLY);
    if (!reading.file.open()) {
      if (reading.error != EACCES) return Opened(failed(reading.error, Call::Open));
      return heldToWrite(looked.file, name, O_WRONLY, Descriptor());
    }
    if (const OsResult held = holdAsFound(reading.file.fd(), false); !held.ok()) {
      return Opened(held);
    }
    return heldToWrite(looked.file, name, O_RDWR, std::move(reading.file));
  }

  // Both ways, so every other program sees the file held, whatever it asks.
  static OsResult holdExclusive(const Descriptor& file) { return holdAsFound(file.fd(), true); }

  static bool nameLeadsTo(const Descriptor& file, const char* name, bool onlyName) {
    return c_files::nameLeadsTo(file.fd(), name, onlyName);
  }

  static bool isDirectory(const Descriptor& file) { return S_ISDIR(statOf(file.fd()).st_mode); }

  // Moved aside to a private name in the same folder, by a rename that replaces nothing, the
  // name can no longer change under the run: what was moved is deleted if it is the file held,
  // and otherwise put back (invariant 2). Whatever stops it, a run leaves nothing there: the
  // signals that end a program wait, and a run that is killed is settled by the next.
  static Deleted deleteName(const Descriptor& held, const char* name) {
    const EndingSignalsWait ending;
    std::string aside;
    for (int attempt = 0;; ++attempt) {
      aside = asideName(name, ::getpid(), attempt);
      const int error = renamed(name, aside.c_str(), RENAME_NOREPLACE);
      if (error == 0) break;
      if (error == ENOENT) return {Deletion::Elsewhere, {}};  // gone already
      // EINVAL: a file system that cannot rename without replacing; EBUSY: a name something is
      // mounted on. Either is a name that cannot be deleted.
      if (error != EEXIST || attempt + 1 == kAsideAttempts) return cannotDelete();
    }
    if (c_files::nameLeadsTo(held.fd(), aside.c_str(), /*onlyName=*/false)) {
      if (::unlink(aside.c_str()) == 0) return {};
      putBack(aside, name);
      return cannotDelete();
    }
    putBack(aside, name);
    return {Deletion::Elsewhere, {}};
  }

  static FileHandle fileOf(Descriptor file) { return FileHandle(systemOs(), file.giveUp()); }

  // Settles what runs that were killed in their rename aside left under a private name of this
  // name, once they are gone: nobody else holds it, so it is the old report that run replaced,
  // and goes as it would have; another program holds it (or it cannot be held), so it goes back
  // to the name if that is free, and otherwise stays under a name a person sees: "NAME.kept-DATE".
  static void settleLeftAside(const char* name) {
    const auto [folder, base] = splitName(name);
    const std::string mark = std::string(kAsideMark);
    std::vector<std::string> left;
    c_files::Opened dir = c_files::openFile(folder.empty() ? "." : std::string(folder).c_str(),
                                            O_RDONLY | O_DIRECTORY);
    if (!dir.file.open()) return;
    // Read in small pieces straight from the system: a folder of a few names costs a page.
    alignas(dirent64) std::array<char, kFolderPiece> piece{};
    for (;;) {
      const long got = ::syscall(SYS_getdents64, dir.file.fd(), piece.data(), piece.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(piece.data() + at);
        at += entry->d_reclen;
        const std::string_view entryName(entry->d_name);
        if (entryName.substr(0, mark.size()) != mark) continue;
        if (stoppedRun(entryName.substr(mark.size()), base).has_value()) {
          left.push_back(std::string(folder) + std::string(entryName));
        }
      }
    }
    for (const std::string& aside : left)
      settleOne(aside, name);
  }

 private:
  [[gnu::cold]] static Deleted cannotDelete() {
    return {Deletion::Failed, failedAs(OsError::Refused)};
  }

  // The open for writing that takes over the hold of the read-only one, if this user may write;
  // else the read-only one, held.
  static Opened heldToWrite(const Descriptor& looked, const char* name, int access,
                            Descriptor reading) {
    c_files::Opened writing = reopen(looked, name, access);
    if (!writing.file.open()) {
      if (reading.open() &&
          (writing.error == EACCES || writing.error == EROFS || writing.error == ETXTBSY)) {
        return Opened(std::move(reading));
      }
      return Opened(failed(writing.error, Call::Open));
    }
    reading = Descriptor();  // its hold goes with it
    if (const OsResult held = holdAsFound(writing.file.fd(), true); !held.ok()) return Opened(held);
    return Opened(std::move(writing.file), /*mayWrite=*/true);
  }

  // The folder (with its slash, or empty) and the name in it.
  static std::pair<std::string_view, std::string_view> splitName(std::string_view whole) {
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos) return {{}, whole};
    return {whole.substr(0, slash + 1), whole.substr(slash + 1)};
  }

  static std::string asideName(const char* name, pid_t pid, int attempt) {
    const auto [folder, base] = splitName(name);
    return std::string(folder) + std::string(kAsideMark) + std::to_string(pid) + "-" +
           std::to_string(attempt) + "." + std::string(base);
  }

  // The run whose private name for this name ends an entry ("PID-ATTEMPT.NAME"), if it is gone.
  [[gnu::cold]] static std::optional<pid_t> stoppedRun(std::string_view rest,
                                                       std::string_view base) {
    const std::size_t dash = rest.find('-');
    const std::size_t dot = rest.find('.');
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot < dash ||
        rest.substr(dot + 1) != base) {
      return std::nullopt;
    }
    const std::string digits(rest.substr(0, dash));
    char* end = nullptr;
    const long pid = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || pid <= 0 || pid > INT_MAX) return std::nullopt;
    // A run still at work, or one this user may not signal: not gone.
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
      return std::nullopt;
    }
    return static_cast<pid_t>(pid);
  }

  [[gnu::cold]] static void settleOne(const std::string& aside, const char* name) {
    const Opened there = holdWhatIsThere(aside.c_str());
    if (there.outcome.error == OsError::NotFound) return;
    if (there.outcome.ok()) {
      if (nameLeadsTo(there.handle, aside.c_str(), false)) (void)::unlink(aside.c_str());
      return;
    }
    if (renamed(aside.c_str(), name, RENAME_NOREPLACE) != EEXIST) return;
    // The date in UTC, worked out here: the C library's local time would bring its time zone
    // code into every static build of the program.
    using namespace std::chrono;
    const sys_seconds now = floor<seconds>(system_clock::now());
    const year_month_day day{floor<days>(now)};
    const hh_mm_ss time{now - floor<days>(now)};
    std::array<char, kKeptDateBytes> date{};
    (void)std::snprintf(date.data(), date.size(), "%04d-%02u-%02u-%02d%02d%02dZ",
                        static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                        static_cast<unsigned>(day.day()), static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()),
                        static_cast<int>(time.seconds().count()));
    const std::string kept = std::string(name) + ".kept-" + date.data();
    for (int attempt = 1; attempt <= kKeptAttempts; ++attempt) {
      const std::string next = attempt == 1 ? kept : kept + "-" + std::to_string(attempt);
      if (renamed(aside.c_str(), next.c_str(), RENAME_NOREPLACE) != EEXIST) return;
    }
  }

  static int renamed(const char* from, const char* to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags) == 0 ? 0 : errno;
  }

  // Deletes what stands at the private name if this run can hold it, as it would at the name:
  // no other program holds it and it is no directory. Another program holding it is given a few
  // moments to let it go, if asked: a run that made it finds its name elsewhere at once.
  [[gnu::cold]] static bool deletedIfFree(const std::string& aside, int moments) {
    for (int moment = 0;; ++moment) {
      const Opened there = holdWhatIsThere(aside.c_str());
      if (there.outcome.ok()) {
        return nameLeadsTo(there.handle, aside.c_str(), false) && ::unlink(aside.c_str()) == 0;
      }
      if (there.outcome.error != OsError::InUse || moment >= moments) return false;
      const timespec wait{0, kAsideWaitNanoseconds};
      (void)::nanosleep(&wait, nullptr);
    }
  }

  // Removes the private name if the name leads to the same again: back already, by another name
  // of it put there meanwhile.
  [[gnu::cold]] static bool removedIfBack(const std::string& aside, const char* name) {
    struct stat atName {};
    struct stat moved {};
    return ::lstat(name, &atName) == 0 && ::lstat(aside.c_str(), &moved) == 0 &&
           c_files::sameFile(atName, moved) && ::unlink(aside.c_str()) == 0;
  }

  // Puts what was moved aside, and is not this run's to delete, back at the name. If the name
  // leads to it again, the private name goes. If the name was taken by something else, one of the
  // two that no other program holds goes, as it would at the name, and the other keeps the name;
  // whatever a swap brings aside that is held elsewhere goes round again, and only two files held
  // by others, or a name changing at every try, can leave one under the private name, for the
  // next run to settle.
  [[gnu::cold]] static void putBack(const std::string& aside, const char* name) {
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

// Whether a file lives on a file system that keeps what is written to it, as against one whose
// files the kernel makes as they are read (/proc, /sys and their kin), where a read may take
// what it reads away (/proc/kmsg) or wait: by name, or by an open descriptor.
bool keepsFiles(const char* name, int fd) {
  // Two that linux/magic.h does not name.
  constexpr unsigned long kConfigFsMagic = 0x62656570;
  constexpr unsigned long kFuseControlMagic = 0x65735543;
  struct statfs system {};
  const int asked = name != nullptr ? ::statfs(name, &system) : ::fstatfs(fd, &system);
  if (asked != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case kConfigFsMagic:
    case kFuseControlMagic:
      return false;
    default:
      return true;
  }
}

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
    Calls::settleLeftAside(name);
    return replacing::createHeldFile<Calls>(name, file);
  }

  OsResult close(FileHandle file) override {
    return c_files::closeFile(static_cast<int>(takeToken(file)));
  }

  // Looks before it opens, so a FIFO or a device at the name is never opened, nor a file of a
  // file system that makes its files as they are read (/proc, /sys), nor one that another
  // program holds with a lease a reader would break (3).
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    struct stat looked {};
    if (::stat(name, &looked) != 0 || !S_ISREG(looked.st_mode) || !keepsFiles(name, -1)) {
      return failedAs(OsError::NotFound);
    }
    c_files::Opened path = c_files::openFile(name, O_PATH);
    if (!path.file.open()) return failed(path.error, Call::OpenRead);
    if (!c_files::sameFile(statOf(path.file.fd()), looked)) return failedAs(OsError::Other);
    if (listedFor(path.file.fd(), "LEASE", "WRITE") == Listed::Held) {
      return failedAs(OsError::Refused);
    }
    if (const OsResult opened = c_files::openLooked(name, looked, *this, file); !opened.ok()) {
      return opened;
    }
    if (keepsFiles(nullptr, static_cast<int>(file->token()))) return {};
    (void)close(std::move(*file));
    return failedAs(OsError::Other);  // it changed under the run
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
    return folderOf(std::string_view(path.data(), static_cast<std::size_t>(length)), '/');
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
