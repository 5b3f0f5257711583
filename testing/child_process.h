#pragma once

// Other processes for the operating-system contract tests: the probe program (testing/os_probe.cpp)
// that the build puts beside the test program, with its standard input and output on pipes, and a
// holder of a lock or a lease. The build picks child_process_posix.cpp, child_process_windows.cpp
// or child_process_web.cpp for what each system does its own way, and native_holder_none.cpp where
// there are no locks or leases of that kind.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quern::testing_process {

// Whether a test may start another process or thread beside itself: everywhere but in a page,
// which runs one program alone, so that nothing else there can hold or change its files.
bool othersCanRun();

// What starts the probe with one of its system calls delayed, as strace does where it is there
// and may trace (injection such as "flock:delay_exit=500000:when=1"); empty where it cannot.
std::vector<std::string> delayingWrapper(std::string_view injection);
// Whether a test that finds no delaying wrapper must fail rather than skip: where strace is
// required of a POSIX system (in CI); never where the system has none to offer.
bool delayRequired();

class ChildProcess {
 public:
  // Starts the probe with these arguments, under the wrapper's program if one is given;
  // started() tells whether it did.
  explicit ChildProcess(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& wrapper = {});
  // Ends its input and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const;
  // Waits until the probe, started under a delaying wrapper, stands in the delay of the call the
  // wrapper delays: false when that is not seen within ten seconds, or cannot be seen here.
  bool delayBegun();
  bool send(std::string_view bytes);
  void endInput();
  // Its output up to and with the next line feed; what is left at the end; empty after it.
  std::string readLine();
  std::string readToEnd();
  // Its exit status once it has ended; -1 when it ended otherwise or never started.
  int wait();

 private:
  // Each platform's own: what one call moves, 0 at the end or on a failure.
  std::size_t writeSome(std::string_view bytes);
  std::size_t readSome(char* into, std::size_t size);

  struct Pipes;
  std::unique_ptr<Pipes> pipes_;
  std::string pending_;
};

// The holds POSIX programs take on a file: flock, shared or exclusive; record locks (fcntl, and
// the open file description's), for reading or writing; leases, for reading or writing.
enum class NativeHold {
  Flock,
  SharedFlock,
  RecordLock,
  ReadRecordLock,
  OfdLock,
  ReadOfdLock,
  ReadLease,
  WriteLease,
};

// A hold on a file, taken by another process and held until the object goes. Where the tests run
// as root, that process gives the file to a user without privileges and becomes that user first.
// Only POSIX systems have these: elsewhere none is taken.
class NativeHolder {
 public:
  NativeHolder(const std::string& name, NativeHold kind);
  ~NativeHolder();
  NativeHolder(const NativeHolder&) = delete;
  NativeHolder& operator=(const NativeHolder&) = delete;

  bool taken() const;
  // Whether the holder still has its hold, was never told to give it up, and its file still has
  // a name.
  bool kept();

 private:
  struct Holder;
  std::unique_ptr<Holder> holder_;
};

}  // namespace quern::testing_process
