#pragma once

#include "run/session.h"
#include "textio/status.h"

namespace quern {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailed = 4;

// Closes every destination still open: console output (ending its last line), then the report
// file; console input has nothing to close, and standard input stays open. Returns the first
// failure; later closings still run.
[[nodiscard]] Status closeAllUnits(Session& session);

// Ends a run whose report file is closed: closes the rest, shows the end-of-run text and, at an
// interactive console, waits for Enter. A failed closing ends the run through failRun.
// Returns the exit status.
[[nodiscard]] int endRun(Session& session);

// Ends a run at its failed statement: closes everything it can, writes the fatal report in one
// write, shows the end-of-run text and waits as endRun does. Returns the exit status 4.
[[nodiscard]] int failRun(Session& session, const Status& failure);

}  // namespace quern
