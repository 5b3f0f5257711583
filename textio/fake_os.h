#pragma once

// An operating system for tests: standard input from a string, every write kept, the report
// file in memory, and a switch for each fault the real system will not produce on demand.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "textio/os.h"

namespace quern {

class FakeOs : public Os {
 public:
  static constexpr int kFileFd = 7;

  // Standard input and output.
  std::string input;
  std::size_t piece = 8192;  // the most one read delivers
  int failReadNumber = 0;    // the read call, counted from 1, that fails with EIO; 0 for none
  bool inputOpen = true;
  bool outputOpen = true;
  bool terminal = false;
  std::vector<std::string> outputWrites;
  int failOutputWriteNumber = 0;  // that write, counted from 1, fails with ENOSPC

  // The report file.
  std::map<std::string, std::string> files;
  std::vector<std::string> fileWrites;
  bool heldElsewhere = false;
  int openError = 0;
  int seekError = 0;
  int truncateError = 0;
  int closeError = 0;
  std::size_t shortFileWrite = std::string::npos;  // a write stops after this many bytes

  std::map<std::string, std::string> environmentVariables;

  IoResult read(int fd, std::span<char> into) override {
    if (fd != kStdin) return {0, EBADF};
    if (++reads_ == failReadNumber) return {0, EIO};
    const std::size_t n = std::min({into.size(), piece, input.size() - consumed_});
    std::memcpy(into.data(), input.data() + consumed_, n);
    consumed_ += n;
    return {n, 0};
  }

  IoResult write(int fd, std::span<const char> bytes) override {
    if (fd == kStdout) {
      if (++outputWriteCount_ == failOutputWriteNumber) return {0, ENOSPC};
      outputWrites.emplace_back(bytes.begin(), bytes.end());
      return {bytes.size(), 0};
    }
    if (fd != kFileFd) return {0, EBADF};
    const std::size_t n = std::min(bytes.size(), shortFileWrite);
    std::string& content = files[openName_];
    if (content.size() < position_ + n) content.resize(position_ + n);
    content.replace(position_, n, bytes.data(), n);
    position_ += n;
    fileWrites.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return {n, n < bytes.size() ? ENOSPC : 0};
  }

  int seek(int, std::int64_t offset) override {
    if (seekError != 0) return seekError;
    position_ = static_cast<std::size_t>(offset);
    return 0;
  }
  int truncate(int) override {
    if (truncateError != 0) return truncateError;
    files[openName_].clear();
    return 0;
  }
  int close(int fd) override {
    if (fd == kFileFd) closedFile = true;
    return fd == kFileFd ? closeError : 0;
  }
  bool isOpen(int fd) override { return fd == kStdin ? inputOpen : outputOpen; }
  bool isTerminal(int fd) override { return fd == kStdin && terminal; }
  int removeFile(const char* name) override { return files.erase(name) == 1 ? 0 : ENOENT; }
  OpenResult openReportFile(const char* name) override {
    if (openError != 0) return {-1, openError};
    openName_ = name;
    files.try_emplace(openName_);
    return {kFileFd, 0};
  }
  int holdExclusive(int) override { return heldElsewhere ? EWOULDBLOCK : 0; }
  OpenResult openForReading(const char* name, bool) override {
    if (files.count(name) == 0) return {-1, ENOENT};
    return {kFileFd + 1, 0};
  }
  std::int64_t regularFileSize(int) override { return -1; }
  const char* environment(const char* name) override {
    const auto it = environmentVariables.find(name);
    return it == environmentVariables.end() ? nullptr : it->second.c_str();
  }

  bool closedFile = false;
  int readCalls() const { return reads_; }
  // Everything written to standard output, in order.
  std::string output() const {
    std::string all;
    for (const std::string& w : outputWrites)
      all += w;
    return all;
  }

 private:
  std::size_t consumed_ = 0;
  int reads_ = 0;
  int outputWriteCount_ = 0;
  std::string openName_;
  std::size_t position_ = 0;
};

}  // namespace quern
