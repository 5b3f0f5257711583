#include "tests/terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <gtest/gtest.h>

namespace quern::e2e {

namespace {

// A typing person's terminal: lines, echo, Enter as a line end, output passed as the program
// writes it. wine sets the terminal raw once it reads, and reads Enter as CR: raw from the start,
// so that nothing typed early is taken otherwise.
termios modesOfATerminal() {
  termios modes{};
  cfmakeraw(&modes);
  if (!kUnderWine) {
    modes.c_lflag |= ICANON | ECHO | ECHONL;
    modes.c_iflag |= ICRNL;
  }
  modes.c_cc[VMIN] = 1;
  return modes;
}

constexpr const char* kProbeKey = "x";

}  // namespace

Terminal::Terminal(const std::filesystem::path& dir, bool afterwards)
    : command_(programUnderTest(), {}, "/nonexistent-quern-dir") {
  termios modes = modesOfATerminal();
  child_ = forkpty(&terminal_, nullptr, &modes, nullptr);
  if (child_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (afterwards) readWhatIsLeft();
    command_.exec();
  }
}

Terminal::~Terminal() {
  if (child_ > 0 && !exited_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
}

void Terminal::readWhatIsLeft() {
  const pid_t program = fork();
  if (program == 0) command_.exec();
  int status = 0;
  if (waitpid(program, &status, 0) != program) _exit(126);
  std::string left = "left[";
  if (fcntl(0, F_SETFL, O_NONBLOCK) != 0) _exit(125);
  char buffer[512];
  for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;)
    left.append(buffer, static_cast<std::size_t>(n));
  left += "]";
  if (write(1, left.data(), left.size()) != static_cast<ssize_t>(left.size())) _exit(124);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 123);
}

bool Terminal::waitFor(const std::string& text) {
  const auto appears = [&](const std::string& seen) {
    return seen.find(text, seen_) != std::string::npos;
  };
  if (!readUntil(terminal_, &screen_, appears, std::chrono::seconds(10))) return false;
  seen_ = screen_.find(text, seen_) + text.size();
  return true;
}

bool Terminal::waitsForEnter() {
  if (!kUnderWine) return blockedIn(child_, SYS_read, STDIN_FILENO);
  type(kProbeKey);
  return waitFor(kProbeKey);
}

void Terminal::type(const std::string& keys) {
  ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int Terminal::exitStatus(bool wait) {
  int status = 0;
  if (waitpid(child_, &status, wait ? 0 : WNOHANG) != child_) return -1;
  exited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace quern::e2e
