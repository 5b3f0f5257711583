#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/os.h"
#include "textio/record_writer.h"

namespace quern {

inline constexpr std::size_t kReportBufferBytes = 8192;

// The report file as a destination of records: each record is followed by CR LF, and the bytes
// reach the file only when the 8192-byte buffer is full and when the file is closed.
class ReportFile final : public RecordWriter {
 public:
  explicit ReportFile(Os& os) : RecordWriter(2), os_(os) {}

  // Replaces the file of that name (blanks around it dropped) in the current directory with a
  // new one held for exclusive use until it is closed. 160 if another program holds the file
  // there, before anything is deleted; 137 for any other refusal. A run opens its report once.
  [[nodiscard]] Status open(std::string_view name);

  // Writes out the buffer and closes the file. The file is still cut to length zero if no
  // record reached it. Keeps the first failure; the file is closed in any case.
  [[nodiscard]] Status close();

  bool isOpen() const { return file_.valid(); }

 private:
  Status startLine() override;
  Status append(std::string_view bytes) override;
  Status finishLine() override;
  FailingUnit unit() const override;

  Status cutToZero();
  Status writeOut();

  Os& os_;
  std::string name_;
  FileHandle file_;
  bool cut_ = false;
  std::int64_t offset_ = 0;
  std::size_t used_ = 0;
  std::array<char, kReportBufferBytes> buffer_{};
};

}  // namespace quern
