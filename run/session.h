#pragma once

#include "run/source_line.h"
#include "textio/os/os.h"
#include "textio/text_layer.h"

namespace quern {

// One run: its destinations and the location of the statement that ran last.
struct Session {
  explicit Session(Os& system) : os(system), text(system) {}

  Os& os;
  TextLayer text;
  Here location;
};

// Stores where the statement about to run stands, so that a failure can name it.
inline void recordLocation(Session& session, const Here& where) {
  session.location = where;
}

}  // namespace quern
