#pragma once

#include <source_location>
#include <string_view>

#include "textio/os.h"
#include "textio/text_layer.h"

namespace quern {

// Where a statement stands in this program's source: the file's own name and the line.
struct SourceLine {
  std::string_view file;
  unsigned line = 0;
};

// One run: its destinations and the location of the statement that ran last.
struct Session {
  explicit Session(Os& system) : os(system), text(system) {}

  Os& os;
  TextLayer text;
  SourceLine location;
};

// Stores where the statement about to run stands, so that a failure can name it.
inline void recordLocation(Session& session, const std::source_location& where) {
  std::string_view file = where.file_name();
  if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  session.location = {file, static_cast<unsigned>(where.line())};
}

}  // namespace quern
