#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/child_process.h"
#include "textio/os/os.h"

namespace quern::testing_process {

bool othersCanRun() {
  return true;
}

struct ChildProcess::Pipes {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

namespace {

void closeIfOpen(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments)
    : pipes_(std::make_unique<Pipes>()) {
  // The probe is built beside the tests.
  const std::string program = systemOs().programDirectory() + "/os_probe";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int toChild[2];
  int fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  pipes_->pid = ::fork();
  if (pipes_->pid == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::execv(program.c_str(), argv.data());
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

}  // namespace quern::testing_process
