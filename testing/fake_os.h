#pragma once

// An operating system in memory, for tests that must control what the real one does not let
// them: standard input delivered in pieces of a chosen size, every write kept apart, and files
// in a map. Faults come from wrapping it in a FailingOs.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "os/os.h"
#include "os/path_list.h"

namespace quern {

class FakeOs : public Os {
 public:
  // Standard input and output.
  std::string input;
  std::size_t piece = 8192;  // the most one read delivers
  bool inputOpen = true;
  bool outputOpen = true;
  bool interactive = false;  // a console, which delivers at most one line per read
  std::vector<std::string> outputWrites;

  // Files by name, and the bytes of each write to one.
  std::map<std::string, std::string> files;
  std::vector<std::string> fileWrites;
  bool closedFile = false;

  std::map<std::string, std::string> environmentVariables;
  std::string programDir;  // where the program's file lies; empty: the system cannot tell

  OsResult read(Stream from, std::span<char> into) override {
    if (from != Stream::Input) return {0, OsError::Other};
    ++reads_;
    std::size_t n = std::min({into.size(), piece, input.size() - consumed_});
    if (interactive) {
      const std::size_t lineEnd = input.find('\n', consumed_);
      if (lineEnd != std::string::npos) n = std::min(n, lineEnd + 1 - consumed_);
    }
    std::memcpy(into.data(), input.data() + consumed_, n);
    consumed_ += n;
    return {n};
  }

  OsResult write(Stream to, std::span<const char> bytes) override {
    if (to != Stream::Output) return {0, OsError::Other};
    outputWrites.emplace_back(bytes.begin(), bytes.end());
    return {bytes.size()};
  }

  bool isOpen(Stream stream) override { return stream == Stream::Input ? inputOpen : outputOpen; }
  bool isInteractive(Stream stream) override { return stream == Stream::Input && interactive; }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    openName_ = name;
    files[openName_].clear();
    position_ = 0;
    *file = FileHandle(*this, kFile);
    return {};
  }
  OsResult seek(const FileHandle&, std::int64_t offset) override {
    position_ = static_cast<std::size_t>(offset);
    return {};
  }
  OsResult writeFile(const FileHandle&, std::span<const char> bytes) override {
    std::string& content = files[openName_];
    if (content.size() < position_ + bytes.size()) content.resize(position_ + bytes.size());
    content.replace(position_, bytes.size(), bytes.data(), bytes.size());
    position_ += bytes.size();
    fileWrites.emplace_back(bytes.begin(), bytes.end());
    return {bytes.size()};
  }
  OsResult truncate(const FileHandle&) override {
    files[openName_].clear();
    return {};
  }
  OsResult close(FileHandle file) override {
    if (takeToken(file) == kFile) closedFile = true;
    return {};
  }

  OsResult openRegularFile(const char* name, FileHandle* file) override {
    const auto found = files.find(name);
    if (found == files.end()) return {0, OsError::NotFound};
    reading_ = found->second;
    readAt_ = 0;
    *file = FileHandle(*this, kReadFile);
    return {};
  }
  OsResult readFile(const FileHandle&, std::span<char> into) override {
    const std::size_t n = std::min(into.size(), reading_.size() - readAt_);
    std::memcpy(into.data(), reading_.data() + readAt_, n);
    readAt_ += n;
    return {n};
  }

  std::vector<std::string> pathDirectories() override {
    const auto it = environmentVariables.find("PATH");
    if (it == environmentVariables.end()) return {};
    return splitPathList(it->second, ':', PathQuotes::Ordinary);
  }
  std::string programDirectory() override { return programDir; }
  char directorySeparator() const override { return '/'; }

  int readCalls() const { return reads_; }
  std::string unread() const { return input.substr(consumed_); }
  // Everything written to standard output, in order.
  std::string output() const {
    std::string all;
    for (const std::string& w : outputWrites)
      all += w;
    return all;
  }

 private:
  static constexpr std::intptr_t kFile = 7;
  static constexpr std::intptr_t kReadFile = 8;

  std::size_t consumed_ = 0;
  int reads_ = 0;
  std::string openName_;
  std::size_t position_ = 0;
  std::string reading_;
  std::size_t readAt_ = 0;
};

}  // namespace quern
