#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quern {

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;

// A call's outcome: bytes moved, or the errno of the failure (0 on success).
struct IoResult {
  std::size_t count = 0;
  int error = 0;
};

struct OpenResult {
  int fd = -1;
  int error = 0;
};

// What the program asks of the operating system. The real one calls POSIX; tests swap in a fake
// for faults the real system cannot produce on demand. Calls interrupted by a signal are resumed.
class Os {
 public:
  virtual ~Os() = default;

  // Reads what one call delivers, at most into.size() bytes; count 0 is the end of input.
  virtual IoResult read(int fd, std::span<char> into) = 0;
  // Writes all of bytes, resuming partial writes; a count below the size comes with an error.
  virtual IoResult write(int fd, std::span<const char> bytes) = 0;
  virtual int seek(int fd, std::int64_t offset) = 0;
  virtual int truncate(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual bool isOpen(int fd) = 0;
  virtual bool isTerminal(int fd) = 0;

  virtual int removeFile(const char* name) = 0;
  // Opens a regular file for reading and writing, created if missing, never through a symbolic
  // link at the name; the descriptor is above the standard ones.
  virtual OpenResult openReportFile(const char* name) = 0;
  // Takes an exclusive hold of the open file without waiting; EWOULDBLOCK when another has it.
  virtual int holdExclusive(int fd) = 0;
  // Opens an existing file for reading without waiting on it (a FIFO, a device).
  virtual OpenResult openForReading(const char* name, bool followLink) = 0;
  // The size of an open regular file, or -1 for anything else.
  virtual std::int64_t regularFileSize(int fd) = 0;

  // The value of an environment variable, or null.
  virtual const char* environment(const char* name) = 0;
};

}  // namespace quern
