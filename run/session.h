#pragma once

#include "os/os.h"
#include "run/source_line.h"
#include "textio/text_layer.h"

namespace quern {

struct RunSteps;

// One run: its destinations, the location of the statement that ran last, and where a page
// watches the run, the record of its arithmetic's steps.
struct Session {
  explicit Session(Os& system, RunSteps* watched = nullptr)
      : os(system), text(system), steps(watched) {}

  Os& os;
  TextLayer text;
  Here location;
  RunSteps* steps = nullptr;
};

// Stores where the statement about to run stands, so that a failure can name it.
inline void recordLocation(Session& session, const Here& where) {
  session.location = where;
}

}  // namespace quern
