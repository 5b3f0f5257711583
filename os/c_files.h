#pragma once

// The C library's file calls as POSIX systems and the page both make them, written once for
// posix_os.cpp and web_os.cpp: a platform file of the layer, shared by two platforms. Each call
// returns its own outcome, errno taken at once.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "os/os.h"

namespace quern::c_files {

// What a failed call was doing: one errno means different things to different calls.
enum class Call {
  Open,      // opening the report's name
  Hold,      // taking or looking for a hold
  OpenRead,  // opening a file to read it
  Read,      // reading a file
  Transfer,  // writing, positioning, cutting, closing, renaming, deleting
};

// The one place where an errno becomes one of the program's kinds of failure.
OsError kindOf(int error, Call call);

inline OsResult failed(int error, Call call, std::size_t count = 0) {
  return {count, kindOf(error, call)};
}

inline OsResult failedAs(OsError kind) {
  return {0, kind};
}

// An open descriptor, owned: closed when it goes, unless given up to the program's FileHandle.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int giveUp() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// A descriptor, or the errno of the open that gave none.
struct Opened {
  Descriptor file;
  int error = 0;
};

// Opens never as a controlling terminal, never waiting on a FIFO or a device, closed across exec,
// and above the standard streams, so that a closed one is never replaced by a file of ours.
Opened openFile(const char* name, int flags, mode_t mode = 0);

// Creates the file at the name, which must be free, never following a link there. EEXIST when
// something stands there.
Opened createExclusive(const char* name);

// The file's status; st_mode 0 when it cannot be asked.
struct stat statOf(int fd);
bool sameFile(const struct stat& a, const struct stat& b);
// Whether the name itself (a link as the link) leads to the open file; with onlyName, whether
// that is a regular file no other name leads to.
bool nameLeadsTo(int fd, const char* name, bool onlyName);

// Opens to read the regular file looked at (stat, a link followed), confirming that it is what
// was looked at: Other when the name led elsewhere by then.
OsResult openLooked(const char* name, const struct stat& looked, Os& owner, FileHandle* file);

// The calls on an open file. A read of a file never waits: EAGAIN is Refused at once. A stream
// waits, with the waiting it passes (nullptr: none), which returns 0 once the stream is ready.
using WaitUntilReady = int (*)(int fd, bool forWriting);
OsResult readSome(int fd, std::span<char> into, Call call, WaitUntilReady wait = nullptr);
OsResult writeAll(int fd, std::span<const char> bytes, WaitUntilReady wait = nullptr);
OsResult closeFile(int fd);

// Os's calls on an open file, which POSIX systems and the page make alike; each platform's class
// adds the rest.
class FileCalls : public Os {
 public:
  OsResult seek(const FileHandle& file, std::int64_t offset) override;
  OsResult writeFile(const FileHandle& file, std::span<const char> bytes) override;
  OsResult truncate(const FileHandle& file) override;
  OsResult readFile(const FileHandle& file, std::span<char> into) override;

 protected:
  static int fdOf(const FileHandle& file) { return static_cast<int>(file.token()); }
};

}  // namespace quern::c_files
