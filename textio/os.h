#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quern {

// The standard streams the program works on; it never opens a console of its own.
enum class Stream { Input, Output };

// Why a call failed, in the program's terms. Each platform maps its own error codes to these in
// its own file, and nowhere else.
enum class OsError {
  None,
  InUse,       // another program holds the file
  NotFound,    // nothing usable at the name: absent, or not a regular file where one is wanted
  Refused,     // no permission, a read-only medium, a link or a directory in the way
  NoRoom,      // the device is full or a size limit is reached
  Broken,      // the reader of a pipe has gone
  WouldBlock,  // the stream is not ready; the platform layers wait instead of returning it
  Other,
};

// A call's outcome: the bytes it moved, or why it failed with the platform's own code kept for
// whoever debugs it.
struct OsResult {
  std::size_t count = 0;
  OsError error = OsError::None;
  int native = 0;

  bool ok() const { return error == OsError::None; }
};

// An open file. Only the platform layer that made it knows what the token stands for.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(std::intptr_t token) : token_(token) {}

  bool valid() const { return token_ != kNone; }
  std::intptr_t token() const { return token_; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t token_ = kNone;
};

// What the program asks of the operating system. posix_os.cpp and windows_os.cpp implement it;
// tests wrap it to inject one fault (testing/failing_os.h) or replace it (testing/fake_os.h).
// Calls interrupted by a signal are resumed (close excepted: an interrupted close has already let
// go of the file), and a stream that is not ready is waited for.
class Os {
 public:
  virtual ~Os() = default;

  // Reads what one call delivers, at most into.size() bytes; count 0 is the end of input.
  virtual OsResult read(Stream from, std::span<char> into) = 0;
  // Writes all of bytes; a count below the size comes with an error.
  virtual OsResult write(Stream to, std::span<const char> bytes) = 0;
  virtual bool isOpen(Stream stream) = 0;
  // An interactive console, where a person types and waits for answers.
  virtual bool isInteractive(Stream stream) = 0;

  // Replaces the regular file at the name with a new, empty one held for exclusive use until it
  // is closed. InUse when another program holds the file there: then nothing is deleted. Never
  // writes through a link or another name: what it opens is a file that it created, or one that
  // the name alone leads to when that file could not be deleted.
  virtual OsResult createHeldFile(const char* name, FileHandle* file) = 0;
  virtual OsResult seek(FileHandle file, std::int64_t offset) = 0;
  virtual OsResult writeFile(FileHandle file, std::span<const char> bytes) = 0;
  virtual OsResult truncate(FileHandle file) = 0;
  // Closes the handle even when it reports a failure.
  virtual OsResult close(FileHandle file) = 0;

  // Opens a regular file for reading; a symbolic link to one will do. NotFound, without opening
  // anything, when the name leads to no regular file.
  virtual OsResult openRegularFile(const char* name, FileHandle* file) = 0;
  virtual OsResult readFile(FileHandle file, std::span<char> into) = 0;

  // The value of an environment variable, or null.
  virtual const char* environment(const char* name) = 0;
  // What separates the directories of a search path, and a directory from a name in it.
  virtual char pathListSeparator() const = 0;
  virtual char directorySeparator() const = 0;
};

// The operating system the program runs on; the build picks its file.
Os& systemOs();

// Settings that belong to the whole process, made once by main before the run: a closed pipe or
// a size limit shows as a failed write instead of ending the process.
void prepareProcess();

}  // namespace quern
