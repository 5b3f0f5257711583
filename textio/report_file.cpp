#include "textio/report_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quern {
namespace {

// The one place where a refusal to open or hold the report file becomes an error number.
ErrorNumber openFailure(int error) {
  return error == EWOULDBLOCK || error == EAGAIN ? ErrorNumber::InUse : ErrorNumber::CannotOpen;
}

std::string_view trimBlanks(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

FailingUnit ReportFile::unit() const {
  return {name_, "1", recordNumber(), columns()};
}

Status ReportFile::open(std::string_view name) {
  name_ = trimBlanks(name);

  // Deleting a file that another process holds succeeds here and would defeat its hold, so
  // look for a holder before anything is touched.
  const OpenResult probe = os_.openForReading(name_.c_str(), /*followLink=*/false);
  if (probe.fd >= 0) {
    const int held = os_.holdExclusive(probe.fd);
    (void)os_.close(probe.fd);  // a read-only descriptor: nothing to lose
    if (openFailure(held) == ErrorNumber::InUse) return failure(ErrorNumber::InUse);
  }

  (void)os_.removeFile(name_.c_str());  // what is left is cut to zero before the first record

  const OpenResult opened = os_.openReportFile(name_.c_str());
  if (opened.fd < 0) return failure(openFailure(opened.error));
  if (const int held = os_.holdExclusive(opened.fd); held != 0) {
    (void)os_.close(opened.fd);
    return failure(openFailure(held));
  }
  fd_ = opened.fd;
  return Status();
}

Status ReportFile::cutToZero() {
  cut_ = true;
  if (os_.truncate(fd_) != 0) return Status(ErrorNumber::CannotTruncate);
  return Status();
}

Status ReportFile::startLine() {
  if (!cut_) return cutToZero();
  return Status();
}

Status ReportFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ == buffer_.size()) {
      if (Status s = writeOut(); !s.ok()) return s;
    }
  }
  return Status();
}

Status ReportFile::finishLine() {
  return append("\r\n");
}

Status ReportFile::writeOut() {
  if (used_ == 0) return Status();
  if (os_.seek(fd_, offset_) != 0) return failure(ErrorNumber::CannotPosition);
  const IoResult result = os_.write(fd_, std::span<const char>(buffer_.data(), used_));
  offset_ += static_cast<std::int64_t>(result.count);
  if (result.error != 0 || result.count != used_) {
    used_ = 0;  // never written twice
    return failure(ErrorNumber::WriteFailed);
  }
  used_ = 0;
  return Status();
}

Status ReportFile::close() {
  if (fd_ < 0) return Status();
  Status first = cut_ ? writeOut() : cutToZero();
  const int closed = os_.close(fd_);
  fd_ = -1;
  if (first.ok() && closed != 0) first = failure(ErrorNumber::CannotClose);
  return first;
}

}  // namespace quern
