#pragma once

// What the program asks of the operating system, and what every platform promises. Each
// platform's file beside this one (posix_os.cpp, windows_os.cpp, web_os.cpp for a web page)
// keeps these promises in the same steps under the same names, the replacing open's steps
// shared (replacing_open.h), the C library's file calls shared by the POSIX systems and the page
// (c_files.h), and one suite of tests (os_contract_test.cpp) holds each of them to every promise
// written here. The reasons behind the promises, and what they leave open, are in
// doc/os-contract.md. Tests wrap the layer to inject one fault (testing/failing_os.h) or replace it
// (testing/fake_os.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quern {

// The standard streams the program works on; it never opens a console of its own.
enum class Stream { Input, Output };

// Why a call failed, in the program's terms: only the kinds that a caller acts on. Each platform
// maps its own codes to these in one function of its own.
enum class OsError {
  None,
  InUse,     // another program holds the file
  NotFound,  // nothing usable at the name: absent, or not a regular file where one is wanted
  Refused,   // no permission, a read-only medium, a directory in the way, a name that keeps
             // changing under the run, a file that may not be read now
  Other,
};

// A call's outcome: the bytes it moved, or why it failed.
struct OsResult {
  std::size_t count = 0;
  OsError error = OsError::None;

  bool ok() const { return error == OsError::None; }
};

class Os;

// An open file, owned: whatever path the program takes, the file is closed once, by the layer's
// close (which reports how that went) or, quietly, when the handle goes. Only the layer that made
// it knows what its token stands for.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(Os& owner, std::intptr_t token) : owner_(&owner), token_(token) {}
  FileHandle(FileHandle&& other) noexcept
      : owner_(other.owner_), token_(std::exchange(other.token_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { closeQuietly(); }

  bool valid() const { return token_ != kNone; }
  std::intptr_t token() const { return token_; }

 private:
  friend class Os;
  static constexpr std::intptr_t kNone = -1;

  void closeQuietly();

  Os* owner_ = nullptr;
  std::intptr_t token_ = kNone;
};

// Promises of every implementation:
// - A call interrupted by a signal is resumed; a stream left non-blocking by whoever started the
//   program is waited for. Neither is ever a failure. A file is never waited for (readFile).
// - Bytes pass unchanged: no line ends or code pages are translated, on streams or files.
// - A file the layer opens is never one of the standard streams, even when one was closed.
class Os {
 public:
  virtual ~Os() = default;

  // Reads what one call delivers, at most into.size() bytes; count 0 is the end of input (also
  // when the writer of a pipe has gone).
  virtual OsResult read(Stream from, std::span<char> into) = 0;
  // Writes all of bytes; a count below the size comes with an error.
  virtual OsResult write(Stream to, std::span<const char> bytes) = 0;
  // Whether the stream is there to use: false when the program was started without it or with it
  // closed.
  virtual bool isOpen(Stream stream) = 0;
  // An interactive console, where a person types and waits for answers.
  virtual bool isInteractive(Stream stream) = 0;

  // Replaces what is at the name with a new, empty regular file, held for exclusive use until it
  // is closed: while it is held, every other program that asks for it the way its platform's
  // programs do (a lock or a lease on POSIX systems, any open on Windows) is refused. The name is
  // taken as given, relative to the current directory. Why each step is taken, and what these
  // promises leave open, is told in doc/os-contract.md.
  // - Nothing there: the file is created.
  // - A regular file another program holds (a lock of any kind, a lease, an open without
  //   sharing): InUse; nothing is deleted or written, and the hold is not broken. (Under wine a
  //   Linux program's locks and leases are not seen, and such a file is replaced.)
  // - A regular file, or a symbolic link: deleted (a link itself, never what it leads to) and
  //   the file created anew.
  // - A regular file that cannot be deleted: opened and kept, to be emptied before its first
  //   record or at close, if this user may write it and no other name leads to it; otherwise
  //   Refused. (Another user's file in a folder anyone may write, mode 1777, is such a file: it
  //   is kept, and the report lands in a file that user owns.)
  // - A directory, a FIFO, a socket or a device: Refused, and left as it is, never opened.
  // - A missing folder in the name: NotFound.
  // - A name that keeps leading to something else while the call works: Refused.
  // - Anything else this user cannot open and hold: Refused, and left as it is.
  // However the run ends, even killed mid-call, nothing stays under a name of its own once the
  // next run over the same name has ended, and a file another program holds is never deleted.
  // Invariants, kept in the steps of replacing_open.h, whose comments cite them by number:
  // 1. A file is written only when this run created it (exclusively, never through a link) or
  //    kept it (5), holds it, and has found after taking the hold that the name leads to it and
  //    no other name does.
  // 2. A name is deleted only if, at the moment it goes, it leads to the file (or the link) this
  //    run holds, found so after the hold was taken. POSIX systems move the name aside to a
  //    private name first (the ending signals wait meanwhile, and each run first settles what a
  //    killed one left there); Windows never moves a name, and deletes through the handle that
  //    holds the file; a page has nothing between its look and the deletion.
  // 3. A hold is never broken: on POSIX systems the locks and leases the system lists are looked
  //    up, by the device number the system lists them by, before anything at the name is opened;
  //    a file another program holds so, or that cannot be told apart from one, is never opened.
  //    A file is opened for writing only once this run holds it, then with a record lock for
  //    writing; one this user may only read holds a read lock, which another's read lock meets
  //    without being refused.
  // 4. When the name leads elsewhere than what was opened, before or after the hold, nothing is
  //    written and what is there now stays: the run starts over, and gives up with Refused after
  //    a few tries; never InUse, since what changed the name may hold nothing.
  // 5. A regular file that cannot be deleted is kept only when this user may write it and no
  //    other name leads to it.
  // 6. What this user can neither open nor hold is never deleted: who holds it cannot be known.
  virtual OsResult createHeldFile(const char* name, FileHandle* file) = 0;
  // Moves the position where the next writeFile goes.
  virtual OsResult seek(const FileHandle& file, std::int64_t offset) = 0;
  virtual OsResult writeFile(const FileHandle& file, std::span<const char> bytes) = 0;
  // Cuts the file to length zero and moves the position to its start.
  virtual OsResult truncate(const FileHandle& file) = 0;
  // Closes the file and reports how that went; it is closed even when that is a failure.
  virtual OsResult close(FileHandle file) = 0;

  // Opens a regular file for reading; a symbolic link to one will do. NotFound, without reading
  // anything, when the name leads to no regular file (a directory, a device, a FIFO) or to one
  // the system makes as it is read (/proc, /sys; under wine, a file the system calls empty);
  // Refused when it may not be read now (no permission, or another program holds it in a way a
  // reader would disturb).
  virtual OsResult openRegularFile(const char* name, FileHandle* file) = 0;
  // As read: count 0 is the end of the file. A read that would wait (a file the system fills as
  // it goes, such as its kernel log) is Refused at once: nothing waits for a file.
  virtual OsResult readFile(const FileHandle& file, std::span<char> into) = 0;

  // The directories of the search path PATH, in order, as this platform's command search reads
  // it: separated by ':' on POSIX systems; on Windows by ';', with double quotes removed (a
  // quoted entry may hold a ';'). Empty entries are left out. PATH is read at each call.
  virtual std::vector<std::string> pathDirectories() = 0;
  // The folder that holds the running program's file, as the system names it (every link on
  // the way followed): the root itself ("/") for a program there; empty only when the system
  // cannot tell.
  virtual std::string programDirectory() = 0;
  // What joins a directory and a name in it.
  virtual char directorySeparator() const = 0;

 protected:
  // For close: the token of the file to close, which the handle gives up.
  static std::intptr_t takeToken(FileHandle& file) {
    return std::exchange(file.token_, FileHandle::kNone);
  }
};

inline void FileHandle::closeQuietly() {
  if (!valid() || owner_ == nullptr) return;
  FileHandle last(std::move(*this));
  Os* owner = std::exchange(last.owner_, nullptr);  // so that it never closes itself again
  (void)owner->close(std::move(last));
}

inline FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    closeQuietly();
    owner_ = other.owner_;
    token_ = std::exchange(other.token_, kNone);
  }
  return *this;
}

// The operating system the program runs on; the build picks its file.
Os& systemOs();

// Settings that belong to the whole process, made once by main before the run: a closed pipe or
// a size limit shows as a failed write instead of ending the process, and the system shows no
// dialog box of its own for a failure.
void prepareProcess();

}  // namespace quern
