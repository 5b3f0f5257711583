#include "run/lifecycle.h"

#include <algorithm>
#include <array>
#include <string>

#include "run/error_texts.h"
#include "run/fatal_report.h"

namespace quern {
namespace {

constexpr std::string_view kEndText = "\nProgram completed\nPress Enter to Continue.";
constexpr std::size_t kPauseLineBytes = 80;

// Waits for Enter at an interactive console. The line is taken whole, however long, so that
// nothing typed here is left for the next program that reads the console; of it, at most 80
// characters are read in one piece, and all of it is discarded.
void waitForEnter(Os& os) {
  std::array<char, kPauseLineBytes> piece{};
  for (;;) {
    const OsResult got = os.read(Stream::Input, piece);
    if (!got.ok() || got.count == 0) return;
    const char* first = piece.data();
    const char* taken = first + got.count;
    // A console delivers a line at most per read: a short piece is its end, even without a
    // line end (the person pressed the end-of-input key).
    if (std::find(first, taken, '\n') != taken || got.count < piece.size()) return;
  }
}

void pauseAtEnd(Session& session) {
  // Nothing is left to tell anyone if these fail.
  (void)session.os.write(Stream::Output, kEndText);
  if (session.os.isInteractive(Stream::Input)) waitForEnter(session.os);
}

}  // namespace

Status closeAllUnits(Session& session) {
  // Console input has nothing to write out and standard input stays open. Closing a closed
  // destination does nothing.
  Status first = session.text.console.close();
  if (Status s = session.text.report.close(); first.ok()) first = s;
  return first;
}

int endRun(Session& session) {
  if (Status s = closeAllUnits(session); !s.ok()) return failRun(session, s);
  pauseAtEnd(session);
  return kExitNormal;
}

int failRun(Session& session, const Status& failure) {
  (void)closeAllUnits(session);
  const ErrorTexts texts = findErrorTexts(session.os);
  const std::string report = buildFatalReport(texts, failure, sourceLineOf(session.location));
  (void)session.os.write(Stream::Output, report);
  pauseAtEnd(session);
  return kExitFailed;
}

}  // namespace quern
