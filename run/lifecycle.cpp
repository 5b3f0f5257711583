#include "run/lifecycle.h"

#include <array>
#include <string>

#include "run/error_texts.h"
#include "run/fatal_report.h"

namespace quern {
namespace {

constexpr std::string_view kEndText = "\nProgram completed\nPress Enter to Continue.";
constexpr std::size_t kPauseLineBytes = 80;

void pauseAtEnd(Session& session) {
  // Nothing is left to tell anyone if these fail.
  (void)session.os.write(kStdout, kEndText);
  if (session.os.isTerminal(kStdin)) {
    std::array<char, kPauseLineBytes> line{};
    (void)session.os.read(kStdin, line);
  }
}

}  // namespace

Status closeAllUnits(Session& session) {
  // Console input has nothing to write out and standard input stays open.
  Status first = closeConsoleOutput(session.text);
  if (session.text.report.isOpen()) {
    if (Status s = closeReportFile(session.text); first.ok()) first = s;
  }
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
  (void)session.os.write(kStdout, report);
  pauseAtEnd(session);
  return kExitFailed;
}

}  // namespace quern
