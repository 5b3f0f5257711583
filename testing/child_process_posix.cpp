#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "os/os.h"
#include "testing/child_process.h"
#include "testing/strace.h"

namespace quern::testing_process {

bool othersCanRun() {
  return true;
}

namespace {

// The user a holder becomes where the tests run as root.
constexpr uid_t kNobody = 65534;

void closeIfOpen(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// Two pipes, or none.
bool madePipes(int (&first)[2], int (&second)[2]) {
  if (::pipe2(first, O_CLOEXEC) != 0) return false;
  if (::pipe2(second, O_CLOEXEC) == 0) return true;
  ::close(first[0]);
  ::close(first[1]);
  return false;
}

}  // namespace

std::vector<std::string> delayingWrapper(std::string_view injection) {
  if (!testing_strace::canDelay()) return {};
  return testing_strace::delaying(injection);
}

bool delayRequired() {
  return testing_strace::required();
}

struct ChildProcess::Pipes {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& wrapper)
    : pipes_(std::make_unique<Pipes>()) {
  // The probe is built beside the tests.
  const std::string program = systemOs().programDirectory() + "/os_probe";
  std::vector<char*> argv;
  for (const std::string& part : wrapper)
    argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int toChild[2];
  int fromChild[2];
  if (!madePipes(toChild, fromChild)) return;
  pipes_->pid = ::fork();
  if (pipes_->pid == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  pipes_->input = toChild[1];
  pipes_->output = fromChild[0];
  // A test that fails early must not end with a broken pipe signal.
  ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  endInput();
  (void)wait();
  closeIfOpen(&pipes_->output);
}

bool ChildProcess::started() const {
  return pipes_->pid > 0;
}

bool ChildProcess::delayBegun() {
  return started() && testing_strace::delayBegun(pipes_->pid);
}

std::size_t ChildProcess::writeSome(std::string_view bytes) {
  const ssize_t n = pipes_->input < 0 ? 0 : ::write(pipes_->input, bytes.data(), bytes.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void ChildProcess::endInput() {
  closeIfOpen(&pipes_->input);
}

std::size_t ChildProcess::readSome(char* into, std::size_t size) {
  const ssize_t n = pipes_->output < 0 ? 0 : ::read(pipes_->output, into, size);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

int ChildProcess::wait() {
  if (pipes_->pid <= 0) return -1;
  int status = 0;
  const pid_t ended = ::waitpid(pipes_->pid, &status, 0);
  pipes_->pid = -1;
  return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct NativeHolder::Holder {
  pid_t pid = -1;
  int ask = -1;
  int answer = -1;
  bool taken = false;
};

namespace {

volatile std::sig_atomic_t toldToGiveUp = 0;

void told(int /*signal*/) {
  toldToGiveUp = 1;
}

// How the holder opens the file for its hold: a read lease needs it read-only, a write lease and
// a write lock writable.
int accessFor(NativeHold hold) {
  switch (hold) {
    case NativeHold::ReadLease:
    case NativeHold::ReadRecordLock:
    case NativeHold::ReadOfdLock:
    case NativeHold::SharedFlock:
      return O_RDONLY;
    case NativeHold::WriteLease:
    case NativeHold::Flock:
    case NativeHold::RecordLock:
    case NativeHold::OfdLock:
      break;
  }
  return O_RDWR;
}

bool take(int fd, NativeHold hold) {
  struct flock range {};
  range.l_whence = SEEK_SET;
  range.l_type = accessFor(hold) == O_RDONLY ? F_RDLCK : F_WRLCK;
  switch (hold) {
    case NativeHold::Flock:
      return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    case NativeHold::SharedFlock:
      return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    case NativeHold::RecordLock:
    case NativeHold::ReadRecordLock:
      return ::fcntl(fd, F_SETLK, &range) == 0;
    case NativeHold::OfdLock:
    case NativeHold::ReadOfdLock:
      return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
    case NativeHold::ReadLease:
    case NativeHold::WriteLease:
      return ::fcntl(fd, F_SETLEASE, range.l_type) == 0;
  }
  return false;
}

// Whether the hold is still the holder's: a lease as the system tells it, a lock as another open
// of the same file finds it (flock's, and a record lock's, through a descriptor of its own).
bool stillHeld(int fd, NativeHold hold) {
  switch (hold) {
    case NativeHold::ReadLease:
      return ::fcntl(fd, F_GETLEASE) == F_RDLCK;
    case NativeHold::WriteLease:
      return ::fcntl(fd, F_GETLEASE) == F_WRLCK;
    default:
      return true;  // a lock is never taken away
  }
}

// The holder's side: takes the hold, says whether it did, then answers each question whether it
// still holds it and its file still has a name, until the questions end.
[[noreturn]] void hold(const std::string& name, NativeHold kind, int questions, int answers) {
  struct sigaction onBreak {};
  onBreak.sa_handler = told;  // the system's word that another wants the file
  if (::sigaction(SIGIO, &onBreak, nullptr) != 0) ::_exit(1);
  if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(1);
  const int fd = ::open(name.c_str(), accessFor(kind) | O_CLOEXEC);
  char reply = fd >= 0 && take(fd, kind) ? 'y' : 'n';
  if (::write(answers, &reply, 1) != 1) ::_exit(1);
  for (;;) {
    char question = 0;
    const ssize_t got = ::read(questions, &question, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) ::_exit(0);
    struct stat file {};
    reply = stillHeld(fd, kind) && toldToGiveUp == 0 && ::fstat(fd, &file) == 0 && file.st_nlink > 0
                ? 'y'
                : 'n';
    if (::write(answers, &reply, 1) != 1) ::_exit(1);
  }
}

}  // namespace

NativeHolder::NativeHolder(const std::string& name, NativeHold kind)
    : holder_(std::make_unique<Holder>()) {
  // Only the file's owner may take a lease without privileges.
  if (::geteuid() == 0 && ::chown(name.c_str(), kNobody, kNobody) != 0) return;
  int questions[2];
  int answers[2];
  if (!madePipes(questions, answers)) return;
  holder_->pid = ::fork();
  if (holder_->pid == 0) {
    ::close(questions[1]);
    ::close(answers[0]);
    hold(name, kind, questions[0], answers[1]);
  }
  ::close(questions[0]);
  ::close(answers[1]);
  holder_->ask = questions[1];
  holder_->answer = answers[0];
  char reply = 0;
  holder_->taken = holder_->pid > 0 && ::read(holder_->answer, &reply, 1) == 1 && reply == 'y';
}

NativeHolder::~NativeHolder() {
  closeIfOpen(&holder_->ask);  // the holder lets go and ends
  if (holder_->pid > 0) ::waitpid(holder_->pid, nullptr, 0);
  closeIfOpen(&holder_->answer);
}

bool NativeHolder::taken() const {
  return holder_->taken;
}

bool NativeHolder::kept() {
  const char question = '?';
  char reply = 0;
  return holder_->ask >= 0 && ::write(holder_->ask, &question, 1) == 1 &&
         ::read(holder_->answer, &reply, 1) == 1 && reply == 'y';
}

}  // namespace quern::testing_process
