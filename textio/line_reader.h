#pragma once

#include <array>
#include <cstddef>

#include "os/os.h"

namespace quern {

inline constexpr std::size_t kInputPieceBytes = 8192;

// Standard input as a stream of characters and line ends, read in pieces of up to 8192 bytes
// and only when a character is wanted, so an interactive console is never asked for a line
// before the program needs it. A line ends at LF, at CR LF or at a lone CR.
class LineReader {
 public:
  static constexpr int kEndOfLine = -1;
  static constexpr int kEndOfInput = -2;
  static constexpr int kReadFailed = -3;

  explicit LineReader(Os& os) : os_(os) {}

  // The next character (0 to 255) or one of the three marks above, without taking it.
  int peek();
  // Takes the character or line end that peek() showed.
  void advance();

  long line() const { return line_; }      // the current line, counted from 1
  long column() const { return column_; }  // characters taken from the current line

 private:
  Os& os_;
  std::array<char, kInputPieceBytes> piece_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool skipLf_ = false;  // the line ended at CR: an LF right after it belongs to that line end
  long line_ = 1;
  long column_ = 0;
};

}  // namespace quern
