/*
 * Builds each console record in a fixed buffer that begins with CR LF and sends it in one write
 * when the line finishes. startLine resets the buffer to its line break, append copies items after
 * it, and finishLine writes what has gathered. close adds the final CR LF only if some write
 * delivered bytes.
 */
#include "textio/console_output.h"

#include <cstring>

namespace quern {

FailingUnit ConsoleOutput::unit() const {
  return {"STDOUT", "*", recordNumber(), columns()};
}

Status ConsoleOutput::startLine() {
  if (!checked_) {
    if (!os_.isOpen(Stream::Output)) return failure(ErrorNumber::CannotOpen);
    checked_ = true;
  }
  // The line break leads each record, so the last record stays open until close ends it.
  record_[0] = '\r';
  record_[1] = '\n';
  used_ = 2;
  return Status();
}

Status ConsoleOutput::append(std::string_view bytes) {
  // The layout keeps a console record within 80 columns; this only guards the buffer.
  if (bytes.size() > record_.size() - used_) return failure(ErrorNumber::WriteFailed);
  std::memcpy(record_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return Status();
}

Status ConsoleOutput::finishLine() {
  const OsResult result = os_.write(Stream::Output, std::span<const char>(record_.data(), used_));
  // A partial write also sets wrote_, so close still ends the line after a failed record.
  if (result.count > 0) wrote_ = true;
  if (!result.ok() || result.count != used_) return failure(ErrorNumber::WriteFailed);
  return Status();
}

Status ConsoleOutput::close() {
  if (closed_) return Status();
  // Marked closed before writing, so a failed close is not retried.
  closed_ = true;
  if (!wrote_) return Status();
  constexpr char kLineBreak[] = {'\r', '\n'};
  const OsResult result = os_.write(Stream::Output, kLineBreak);
  if (!result.ok() || result.count != sizeof kLineBreak) {
    return failure(ErrorNumber::WriteFailed);
  }
  return Status();
}

}  // namespace quern
