#pragma once

#include "textio/os.h"

namespace quern {

// The operating system itself. Constructing it makes SIGPIPE and SIGXFSZ harmless, so a closed
// pipe or the file-size limit shows as a failed write instead of ending the process.
class PosixOs final : public Os {
 public:
  PosixOs();

  IoResult read(int fd, std::span<char> into) override;
  IoResult write(int fd, std::span<const char> bytes) override;
  int seek(int fd, std::int64_t offset) override;
  int truncate(int fd) override;
  int close(int fd) override;
  bool isOpen(int fd) override;
  bool isTerminal(int fd) override;
  int removeFile(const char* name) override;
  OpenResult openReportFile(const char* name) override;
  int holdExclusive(int fd) override;
  OpenResult openForReading(const char* name, bool followLink) override;
  std::int64_t regularFileSize(int fd) override;
  const char* environment(const char* name) override;
};

}  // namespace quern
