#include "textio/report_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quern {
namespace {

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
  const OsResult created = os_.createHeldFile(name_.c_str(), &file_);
  if (created.error == OsError::InUse) return failure(ErrorNumber::InUse);
  if (!created.ok()) return failure(ErrorNumber::CannotOpen);
  cut_ = false;
  offset_ = 0;
  used_ = 0;
  return Status();
}

Status ReportFile::cutToZero() {
  cut_ = true;
  if (!os_.truncate(file_).ok()) return failure(ErrorNumber::CannotTruncate);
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
      QUERN_RETURN_IF_ERROR(writeOut());
    }
  }
  return Status();
}

Status ReportFile::finishLine() {
  return append("\r\n");
}

Status ReportFile::writeOut() {
  if (used_ == 0) return Status();
  if (!os_.seek(file_, offset_).ok()) return failure(ErrorNumber::CannotPosition);
  const OsResult result = os_.writeFile(file_, std::span<const char>(buffer_.data(), used_));
  offset_ += static_cast<std::int64_t>(result.count);
  if (!result.ok() || result.count != used_) {
    used_ = 0;  // never written twice
    return failure(ErrorNumber::WriteFailed);
  }
  used_ = 0;
  return Status();
}

Status ReportFile::close() {
  if (!file_.valid()) return Status();
  Status first = cut_ ? writeOut() : cutToZero();
  const OsResult closed = os_.close(std::move(file_));
  if (first.ok() && !closed.ok()) first = failure(ErrorNumber::CannotClose);
  return first;
}

}  // namespace quern
