#pragma once

// What the page alone asks of its layer (web_os.cpp). A trap, or an exception that passes
// through the WebAssembly, ends a run where it stands: its files stay open and held. The page
// counts the open files before each run and, when one is cut short, closes those it opened.

#include <cstddef>

namespace quern {

std::size_t openFileCount();
// Closes the files opened after the first `count`, newest first, and lets go of their holds.
void closeFilesSince(std::size_t count);

}  // namespace quern
