/*
 * Starts the built program in a forked child with chosen standard input, output, limits and
 * environment, and reports what it wrote and how it ended. Command builds argv and envp before the
 * fork, so the child only rearranges descriptors and calls exec. runQuernIn collects a whole run
 * in one call, while RunningQuern keeps both pipes open so a test can type, wait for text through
 * readUntil, and then finish. Under wine the command goes through the wine runner, and the search
 * path is rewritten as drive-Z paths in WINEPATH. programUnderTest and referenceRun each make
 * their result once and keep it in function statics.
 */
#include "tests/quern_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>

namespace quern::e2e {

namespace fs = std::filesystem;

namespace {

// How long a test waits for a program before it counts as stuck.
constexpr std::chrono::seconds kPatience(10);

// Gives up root, in a child about to start the program.
void becomeNobody() {
  // Only root needs to drop privileges; for any other user file modes already apply, so nothing is
  // done.
  if (geteuid() != 0) return;
  // Groups are cleared and the group id set before the user id, because once the user is
  // unprivileged setgid is no longer permitted; any failure ends the child with 119 instead of
  // running the program as root.
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(119);
}

// A directory of this system as wine's drive Z: names it.
std::string onDriveZ(std::string_view dir) {
  // For example "/tmp/a" becomes "Z:\tmp\a".
  std::string windows = "Z:";
  for (const char c : dir)
    windows += c == '/' ? '\\' : c;
  return windows;
}

// Rewrites a ':'-separated list joined by ';': "/a:/b" becomes "Z:\a;Z:\b". The last piece is
// taken when find returns npos, since substr(0, npos) is the whole rest.
std::string windowsPathList(std::string_view path) {
  std::string list;
  for (;;) {
    const std::size_t end = path.find(':');
    if (!list.empty()) list += ';';
    list += onDriveZ(path.substr(0, end));
    if (end == std::string_view::npos) return list;
    path.remove_prefix(end + 1);
  }
}

}  // namespace

// strings_ holds the wrapper's words, the program, the arguments, and then the environment
// entries; argumentCount marks where argv stops and envp starts.
Command::Command(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& path, const std::vector<std::string>& wrapper) {
  strings_ = wrapper;
  if (kUnderWine) {
    strings_.insert(strings_.end(), {QUERN_WINE_RUN, binary});
  } else {
    // Without a wrapper argv[0] is just "quern" while program_ keeps the real path; with one, the
    // binary is the wrapper's argument and needs its full path.
    strings_.push_back(wrapper.empty() ? "quern" : binary);
  }
  strings_.insert(strings_.end(), arguments.begin(), arguments.end());
  const std::size_t argumentCount = strings_.size();
  if (kUnderWine) {
    // wine's own PATH is the system's; the program's comes from WINEPATH. The locale tells
    // wine that this system's names are UTF-8.
    strings_.push_back("PATH=/usr/bin:/bin");
    strings_.push_back("LANG=C.UTF-8");
    strings_.push_back("WINEPATH=" + windowsPathList(path));
  } else {
    strings_.push_back("PATH=" + path);
  }
  // Pointers are taken only after strings_ stops growing, since a later push_back could reallocate
  // and leave earlier data() pointers dangling.
  for (std::size_t i = 0; i < strings_.size(); ++i)
    (i < argumentCount ? argv_ : envp_).push_back(strings_[i].data());
  argv_.push_back(nullptr);
  envp_.push_back(nullptr);
  // execve does no PATH search, so this is the file actually opened: the wrapper's first word,
  // else the wine runner, else the binary itself.
  program_ = !wrapper.empty() ? wrapper.front() : kUnderWine ? QUERN_WINE_RUN : binary;
}

void Command::exec() {
  execve(program_.c_str(), argv_.data(), envp_.data());
  // Reached only when execve fails; _exit skips the parent's atexit handlers and copied stdio
  // buffers, which the child must not run or flush.
  _exit(127);
}

// Keyed by the typed input: a second call with the same input returns the stored pair without
// running again, and std::map nodes never move, so returned references stay valid.
const Reference& referenceRun(const std::string& typed) {
  static std::map<std::string, Reference> made;
  if (const auto found = made.find(typed); found != made.end()) return found->second;
  ScratchDir dir;
  const Outcome outcome = runQuernIn(dir.path(), {.typed = typed});
  EXPECT_EQ(outcome.exitStatus, 0);
  return made[typed] = {outcome.output, readFile(dir.path() / "Quernlog.txt")};
}

const std::string& programUnderTest() {
  static const ScratchDir dir;
  static const std::string copy = [] {
    const fs::path to = dir.path() / fs::path(QUERN_BINARY).filename();
    fs::copy_file(QUERN_BINARY, to);
    // The folder gets mode 0755 so that a run made unprivileged by becomeNobody can still enter it
    // and execute the copy.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    return to.string();
  }();
  return copy;
}

bool readUntil(int fd, std::string* seen, const std::function<bool(const std::string&)>& found,
               std::chrono::milliseconds patience, bool* ended) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The predicate is checked before any read, so text already in *seen returns true at once.
  while (!found(*seen)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is recomputed on every pass, so interrupted polls never stretch the deadline.
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file or a read error: *ended is set, and the result is whether what was gathered
    // already satisfies found.
    if (n <= 0) {
      if (ended != nullptr) *ended = true;
      return found(*seen);
    }
    seen->append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool blockedIn(pid_t process, long call, int descriptor) {
  const std::string where = "/proc/" + std::to_string(process) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    // "NUMBER FIRST-ARGUMENT ..." while the process is in a call, "running" otherwise.
    std::string state = readFile(where);
    // readFile yields nothing once the process and its /proc entry are gone.
    if (state.empty()) return false;  // it has ended
    long number = -1;
    unsigned long first = 0;
    // "running" fails the parse and the loop polls again after 5 ms.
    if (std::sscanf(state.c_str(), "%ld %lx", &number, &first) == 2 && number == call &&
        (descriptor < 0 || first == static_cast<unsigned long>(descriptor))) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

Outcome runQuernIn(const fs::path& dir, const Launch& launch) {
  // The typed input lives outside the run's directory, so the directory holds only what
  // quern makes.
  ScratchDir inputDir;
  const fs::path typed = inputDir.path() / "typed";
  writeFile(typed, launch.typed);

  int out[2];
  if (pipe(out) != 0) std::abort();
  // The read end is closed before the fork, so no process holds it and the child's first write to
  // standard output meets a pipe with no reader.
  if (launch.output == Output::PipeWithoutReader) close(out[0]);

  Command command(launch.binary.empty() ? programUnderTest() : launch.binary, launch.arguments,
                  launch.path, launch.wrapper);

  const pid_t child = fork();
  if (child == 0) {
    // Exit codes 120 to 124 mark setup failures in the child, apart from the program's own
    // statuses.
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (launch.stdinClosed) {
      // Descriptor 0 is left free, so the program's first open may take its place.
      close(0);
    } else {
      const int in = open(typed.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(121);
      close(in);
    }
    if (launch.output == Output::Closed) {
      close(1);
    } else if (launch.output == Output::DevFull) {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0) _exit(122);
      close(full);
    } else if (dup2(out[1], 1) < 0) {
      _exit(123);
    }
    // The child drops its extra pipe ends; otherwise a write end would stay open and the parent's
    // read would never see end of file.
    if (launch.output != Output::PipeWithoutReader) close(out[0]);
    close(out[1]);
    if (launch.fileSizeLimitZero) {
      const rlimit none{0, 0};
      // With RLIMIT_FSIZE at 0, any write that would give a file data exceeds the limit.
      if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(124);
    }
    if (launch.unprivileged) becomeNobody();
    command.exec();
  }
  if (launch.started != nullptr) launch.started->store(child);

  // The parent closes its write end so that the read loop ends once the child's standard output
  // closes.
  close(out[1]);
  Outcome outcome;
  if (launch.output != Output::PipeWithoutReader) {
    char buffer[4096];
    // Output is drained before waitpid, so a child blocked on a full pipe cannot deadlock the
    // wait.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // exitStatus keeps -1 when the child was ended by a signal.
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

RunningQuern::RunningQuern(const fs::path& dir, const Options& options) {
  int in[2];
  int out[2];
  // O_CLOEXEC drops every end the child does not need at exec; the copies dup2 makes on 0 and 1 do
  // not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
  // The flag belongs to the open file description, so the child's standard input, a dup of this
  // end, is non-blocking too.
  if (options.nonBlockingInput && fcntl(in[0], F_SETFL, O_NONBLOCK) != 0) std::abort();
  if (options.fullOutput) {
    // F_SETPIPE_SZ returns the size actually granted, and exactly that many 'P' bytes are written,
    // so the child's first write finds no room; those bytes come first in output_.
    const int size = fcntl(out[1], F_SETPIPE_SZ, 4096);
    if (size <= 0 || fcntl(out[1], F_SETFL, O_NONBLOCK) != 0) std::abort();
    const std::string fill(static_cast<std::size_t>(size), 'P');
    if (write(out[1], fill.data(), fill.size()) != size) std::abort();
  }
  Command command(programUnderTest(), {}, options.path);
  child_ = fork();
  if (child_ == 0) {
    // The child waits until every write end of the gate is closed; it must close its own inherited
    // writer, or it would keep the gate open itself.
    if (options.gate >= 0) {
      if (options.gateWriter >= 0) close(options.gateWriter);
      char ignored = 0;
      while (read(options.gate, &ignored, 1) > 0) {
      }
    }
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0) _exit(121);
    command.exec();
  }
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  outputFd_ = out[0];
}

// A run not reaped by finish is killed and reaped here; finish sets child_ to -1 so a finished pid
// is never signalled.
RunningQuern::~RunningQuern() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  endInput();
  if (outputFd_ >= 0) close(outputFd_);
}

void RunningQuern::type(const std::string& bytes) {
  // A short write aborts the whole test process instead of continuing with partial input.
  if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
}

// Safe to call again; closing the pipe gives the program end of file on standard input.
void RunningQuern::endInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

// Matches only a suffix of everything read so far, so the text must be the last thing the program
// wrote.
bool RunningQuern::waitFor(const std::string& text) {
  return readUntil(
      outputFd_, &output_, [&](const std::string& seen) { return seen.ends_with(text); }, kPatience,
      &ended_);
}

// The predicate never holds, so this reads until end of file or ten seconds; ended_ tells which
// came first.
bool RunningQuern::endsByItself() {
  (void)readUntil(
      outputFd_, &output_, [](const std::string&) { return false; }, kPatience, &ended_);
  return ended_;
}

int RunningQuern::finish() {
  // Input is closed first, so a run waiting for more input sees end of file and can end before its
  // output is drained and it is reaped.
  endInput();
  (void)endsByItself();
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quern::e2e
