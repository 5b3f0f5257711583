// A run at a terminal, typed as a person types: the entries stand on the prompts' lines, and
// the end of the run waits for Enter.
#include <fcntl.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "testing/expected_text.h"

#include "tests/quern_process.h"

namespace quern::e2e {
namespace {

using expected::kEndText;
using expected::kPrompt1;
using expected::kPrompt2;

class Terminal {
 public:
  // afterwards: once quern has ended, the terminal's next reader shows what it finds waiting,
  // as "left[...]".
  explicit Terminal(const std::filesystem::path& dir, bool afterwards = false) {
    termios modes{};
    cfmakeraw(&modes);
    // A typing person's terminal: lines, echo, Enter as a line end. Output processing is off
    // so that the bytes the program writes arrive as they are.
    modes.c_lflag |= ICANON | ECHO | ECHONL;
    modes.c_iflag |= ICRNL;
    modes.c_cc[VMIN] = 1;
    child_ = forkpty(&master_, nullptr, &modes, nullptr);
    if (child_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      if (afterwards) readWhatIsLeft();
      command_.exec();
    }
  }

  // In the terminal's process: runs quern, then reads what it left unread, as a shell would.
  [[noreturn]] void readWhatIsLeft() {
    const pid_t quern = fork();
    if (quern == 0) command_.exec();
    int status = 0;
    if (waitpid(quern, &status, 0) != quern) _exit(126);
    std::string left = "left[";
    if (fcntl(0, F_SETFL, O_NONBLOCK) != 0) _exit(125);
    char buffer[512];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;)
      left.append(buffer, static_cast<std::size_t>(n));
    left += "]";
    if (write(1, left.data(), left.size()) != static_cast<ssize_t>(left.size())) _exit(124);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 123);
  }
  ~Terminal() {
    if (child_ > 0 && !exited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
  }

  bool started() const { return child_ > 0; }

  // Reads until the screen so far ends with the text, or ten seconds pass.
  bool waitFor(const std::string& text) {
    return readUntil(
        master_, &screen_, [&](const std::string& seen) { return seen.ends_with(text); },
        std::chrono::seconds(10));
  }

  // Whether the program sits reading the terminal, as it does at the pause.
  bool waitsForEnter() const { return blockedIn(child_, SYS_read, STDIN_FILENO); }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The exit status once the program has ended, or -1 while it still runs.
  int exitStatus(bool wait) {
    int status = 0;
    const pid_t done = waitpid(child_, &status, wait ? 0 : WNOHANG);
    if (done != child_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& screen() const { return screen_; }

 private:
  Command command_{programUnderTest(), {}, "/nonexistent-quern-dir"};
  int master_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  std::string screen_;
};

// Types 5 and 3 at the prompts, as a person does, and waits for the end of the run.
void typeFiveAndThree(Terminal& terminal) {
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor(std::string("\r\n") + kPrompt1)) << terminal.screen();
  terminal.type("5\r");
  ASSERT_TRUE(terminal.waitFor(std::string("5\n\r\n") + kPrompt2)) << terminal.screen();
  terminal.type("3\r");
  ASSERT_TRUE(terminal.waitFor(kEndText)) << terminal.screen();
}

TEST(Terminal, TypedRunWaitsForEnterThenExitsZero) {
  ScratchDir dir;
  Terminal terminal(dir.path());
  ASSERT_NO_FATAL_FAILURE(typeFiveAndThree(terminal));

  // The typed entries stand on the prompts' lines, each followed by the echoed line end and
  // the next record's own line break.
  const std::string screen = terminal.screen();
  EXPECT_EQ(screen.rfind(std::string("\r\n") + kPrompt1 + "5\n\r\n" + kPrompt2 + "3\n\r\n" +
                             "BinaryNumber1is:",
                         0),
            0u);
  EXPECT_NE(screen.find("\r\nProductasareal:"), std::string::npos);

  // It waits for Enter.
  EXPECT_TRUE(terminal.waitsForEnter());
  EXPECT_EQ(terminal.exitStatus(false), -1);
  terminal.type("\r");
  EXPECT_EQ(terminal.exitStatus(true), 0);
}

TEST(Terminal, BadEntryShowsTheFallbackOnALineOfItsOwnAndWaits) {
  ScratchDir dir;
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitFor(kPrompt1)) << terminal.screen();
  terminal.type("abc\r");
  ASSERT_TRUE(terminal.waitFor(kEndText)) << terminal.screen();
  // After the echoed entry line, an empty line (the closing line break), then the report.
  EXPECT_EQ(terminal.screen(), std::string("\r\n") + kPrompt1 + "abc\n\r\n" +
                                   "Cannot open error file \"ZEMTI.VRX\", error # 113.\r\n" +
                                   kEndText);
  EXPECT_TRUE(terminal.waitsForEnter());
  EXPECT_EQ(terminal.exitStatus(false), -1);
  terminal.type("\r");
  EXPECT_EQ(terminal.exitStatus(true), 4);
}

TEST(Terminal, ALongLineAtThePauseIsTakenWholeAndNothingReachesTheNextReader) {
  ScratchDir dir;
  Terminal terminal(dir.path(), /*afterwards=*/true);
  ASSERT_NO_FATAL_FAILURE(typeFiveAndThree(terminal));
  terminal.type(std::string(200, 'x') + "; echo typed at the pause\r");
  ASSERT_TRUE(terminal.waitFor("]")) << terminal.screen();
  EXPECT_TRUE(terminal.screen().ends_with("\nleft[]")) << terminal.screen();
  EXPECT_EQ(terminal.exitStatus(true), 0);
}

}  // namespace
}  // namespace quern::e2e
