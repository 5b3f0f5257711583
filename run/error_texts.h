#pragma once

// The error-text file "ZEMTI.VRX" gives fatal reports their words. It is plain text:
//   line 1          the tag "QUERN ERROR TEXTS 1"
//   NUMBER=TEXT     the text of each error number the program can report
//   column=TEXT     stands between a failing record's number and its column
//   line=TEXT       opens the location line, before the line number
//   file=TEXT       stands between the line number and the source file's name
//   # ...           a comment; empty lines are passed over
// Every key must be there exactly once. Only printable ASCII and LF or CR LF line ends are allowed,
// and the file must be a regular file of at most 8192 bytes; anything else makes it unusable.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "os/os.h"
#include "textio/status.h"

namespace quern {

inline constexpr std::string_view kErrorTextFileName = "ZEMTI.VRX";
inline constexpr std::string_view kErrorTextTag = "QUERN ERROR TEXTS 1";
inline constexpr std::size_t kMaxErrorTextBytes = 8192;

struct ErrorTexts {
  enum class Found { Missing, Unusable, Usable };

  Found found = Found::Missing;
  std::array<std::string, kErrorTable.size()> texts;  // in the table's order
  std::string column;
  std::string line;
  std::string file;

  // The text of a number; empty for one the file does not cover.
  std::string_view textOf(ErrorNumber number) const;
};

// Reads the file's content: usable, or unusable with nothing taken from it.
ErrorTexts parseErrorTexts(std::string_view content);

// Looks for the file in the current directory, then in each directory of PATH, then in the
// program's own folder and in ../share/quern beside that folder, and reads the first regular
// file found there. Anything else at the name is passed over, and so is a file this user may
// not read now or whose read would wait. None: Missing.
ErrorTexts findErrorTexts(Os& os);

}  // namespace quern
