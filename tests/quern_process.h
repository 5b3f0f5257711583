#pragma once

// Runs the built quern as a person or a script would: in a directory of its own, with standard
// input from a file, standard output into a pipe, and the environment the test gives it.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/file_helpers.h"

namespace quern::e2e {

enum class Output { Pipe, DevFull, PipeWithoutReader, Closed };

struct Launch {
  std::string typed;  // standard input's content
  bool stdinClosed = false;
  Output output = Output::Pipe;
  bool fileSizeLimitZero = false;
  // No error-text file is found unless a test puts one on PATH or in the directory.
  std::string path = "/nonexistent-quern-dir";
  std::vector<std::string> arguments;
  // Run as an unprivileged user when the tests run as root, so that file modes count.
  bool unprivileged = false;
  // A program of this system that starts quern, with its own arguments first (strace, say).
  std::vector<std::string> wrapper;
  // Another copy of the program to run; empty: the one built.
  std::string binary;
  // Given the process's id as it starts, for a test that watches it from another thread.
  std::atomic<pid_t>* started = nullptr;
};

struct Outcome {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string output;
};

Outcome runQuernIn(const std::filesystem::path& dir, const Launch& launch);

// Whether these tests start the Windows program through wine rather than a program of this
// system directly.
inline constexpr bool kUnderWine = sizeof(QUERN_WINE_RUN) > 1;

// The command line and environment that start the program, made before a fork so that the
// child only has to call exec.
class Command {
 public:
  // path is a search path in this system's form (directories separated by ':'); under wine it
  // reaches the program as the Windows PATH's first entries.
  Command(const std::string& binary, const std::vector<std::string>& arguments,
          const std::string& path, const std::vector<std::string>& wrapper = {});
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // In the child: becomes the program, or ends with 127.
  [[noreturn]] void exec();

 private:
  std::vector<std::string> strings_;  // the arguments, then the environment
  std::vector<char*> argv_;
  std::vector<char*> envp_;
  std::string program_;
};

// Reads what the descriptor delivers onto *seen until found(*seen) holds (true), or the stream
// ends or fails (*ended set), or the patience runs out (false): how every test waits for a
// program's screen or output.
bool readUntil(int fd, std::string* seen, const std::function<bool(const std::string&)>& found,
               std::chrono::milliseconds patience, bool* ended = nullptr);

// Waits until the process sits blocked in the system call (as Linux shows in /proc), on the
// descriptor when one is given: the sure sign that it waits for input or room, where a pause
// could only guess. False when it never does within ten seconds, or ends.
bool blockedIn(pid_t process, long call, int descriptor = -1);

// The user an unprivileged run becomes when the tests run as root.
inline constexpr unsigned kNobody = 65534;

// A run whose standard input and output stay in the test's hands, through pipes.
class RunningQuern {
 public:
  struct Options {
    int gate = -1;                  // the run starts when this descriptor reads end of file
    int gateWriter = -1;            // the gate's other end, which the run must not keep open
    bool nonBlockingInput = false;  // its standard input is left non-blocking
    bool fullOutput = false;        // its standard output starts full and non-blocking
    std::string path = "/nonexistent-quern-dir";
  };

  RunningQuern(const std::filesystem::path& dir, const Options& options);
  ~RunningQuern();
  RunningQuern(const RunningQuern&) = delete;
  RunningQuern& operator=(const RunningQuern&) = delete;

  void type(const std::string& bytes);
  void endInput();
  // Reads standard output until it ends with the text (true), or ends itself, or ten seconds
  // pass (false).
  bool waitFor(const std::string& text);
  // Reads standard output until it ends, with standard input still open: whether the run
  // ended by itself within ten seconds.
  bool endsByItself();
  // Reads standard output to its end and returns the exit status (-1 after a signal).
  int finish();
  pid_t pid() const { return child_; }
  const std::string& output() const { return output_; }

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  bool ended_ = false;
  std::string output_;
};

// What a run in a fresh directory writes for the entries: the bytes other runs are held to.
struct Reference {
  std::string console;
  std::string report;
};

// Each is run once and kept.
const Reference& referenceRun(const std::string& typed);

// The built program, copied alone into a folder any user may enter: no error texts lie beside
// it, so a run finds them only where its test puts them. Every run starts this copy unless its
// test names another.
const std::string& programUnderTest();

using testing_files::readFile;
using testing_files::ScratchDir;
using testing_files::writeFile;

}  // namespace quern::e2e
