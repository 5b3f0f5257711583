#pragma once

#include <array>
#include <cstddef>

#include "os/os.h"
#include "textio/record_writer.h"

namespace quern {

// Standard output as a destination of records. A record is its line break CR LF followed by its
// items, written in one write when it ends, so a prompt shows before the read that follows it.
class ConsoleOutput final : public RecordWriter {
 public:
  explicit ConsoleOutput(Os& os) : RecordWriter(1), os_(os) {}

  // Ends the last line with CR LF if any record was written; only the first call writes.
  [[nodiscard]] Status close();

 private:
  Status startLine() override;
  Status append(std::string_view bytes) override;
  Status finishLine() override;
  FailingUnit unit() const override;

  Os& os_;
  std::array<char, 2 + kRecordColumns> record_{};
  std::size_t used_ = 0;
  bool checked_ = false;
  bool wrote_ = false;
  bool closed_ = false;
};

}  // namespace quern
