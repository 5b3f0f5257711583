/*
 * Yields standard input as characters and line ends, reading a new piece only once peek has used
 * up the last one; advance counts lines and columns.
 */
#include "textio/line_reader.h"

namespace quern {

int LineReader::peek() {
  for (;;) {
    if (failed_) return kReadFailed;
    if (next_ < size_) {
      const char c = piece_[next_];
      if (skipLf_) {
        skipLf_ = false;
        // An LF right after a CR is dropped once, even when it starts the next piece, so CR LF
        // makes one line end.
        if (c == '\n') {
          ++next_;
          continue;
        }
      }
      if (c == '\r' || c == '\n') return kEndOfLine;
      return static_cast<unsigned char>(c);
    }
    if (ended_) return kEndOfInput;
    const OsResult result = os_.read(Stream::Input, piece_);
    next_ = 0;
    size_ = result.ok() ? result.count : 0;
    if (!result.ok()) {
      failed_ = true;
    } else if (result.count == 0) {
      ended_ = true;
    }
  }
}

void LineReader::advance() {
  const int c = peek();
  if (c == kEndOfInput || c == kReadFailed) return;
  if (c == kEndOfLine) {
    skipLf_ = piece_[next_] == '\r';
    ++line_;
    column_ = 0;
  } else {
    ++column_;
  }
  ++next_;
}

}  // namespace quern
