#pragma once

// A terminal with the program in it, as a person has one, on Linux and for the Windows program
// under wine alike. wine's console draws on the terminal itself (it hides and shows the cursor
// around each write), so a test searches the screen there; on Linux it may compare it whole.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tests/quern_process.h"

namespace quern::e2e {

class Terminal {
 public:
  // afterwards: once the program has ended, the terminal's next reader shows what it finds
  // waiting, as "left[...]", as a shell would read it (not under wine, whose console reads the
  // terminal ahead of the program).
  explicit Terminal(const std::filesystem::path& dir, bool afterwards = false);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return child_ > 0; }

  // Reads the screen until the text appears after what the last wait found, or ten seconds
  // pass.
  bool waitFor(const std::string& text);

  // Whether the program sits waiting for a line, by a sure sign: on Linux it is blocked reading
  // the terminal; under wine, a key typed now is echoed, which wine's console does only while a
  // program reads (so the key becomes part of the line the program takes).
  bool waitsForEnter();

  void type(const std::string& keys);

  // The exit status once the program has ended, or -1 while it still runs.
  int exitStatus(bool wait);

  const std::string& screen() const { return screen_; }

 private:
  // In the terminal's process: runs the program, then reads what it left unread.
  [[noreturn]] void readWhatIsLeft();

  Command command_;
  int terminal_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

}  // namespace quern::e2e
