#pragma once

// Forwards every call to another operating system, the real one or a fake, except the one call
// a test chose to fail: the real file system with one injected fault, for the faults the real
// system will not produce on demand (a failing close or seek, a short write).

#include <algorithm>
#include <utility>

#include "os/os.h"

namespace quern {

enum class OsCall { Read, Write, CreateHeldFile, Seek, WriteFile, Truncate, Close, ReadFile };

struct Fault {
  OsCall call;
  OsError error = OsError::Other;
  int nth = 1;              // which call of that kind fails, counted from 1
  std::size_t partial = 0;  // bytes a failing write still moves before it fails
};

class FailingOs : public Os {
 public:
  FailingOs(Os& base, Fault fault) : base_(base), fault_(fault) {}

  OsResult read(Stream from, std::span<char> into) override {
    if (hit(OsCall::Read)) return injected();
    return base_.read(from, into);
  }
  OsResult write(Stream to, std::span<const char> bytes) override {
    if (hit(OsCall::Write)) {
      return injectedWrite(fault_.partial == 0 ? OsResult{} : base_.write(to, partOf(bytes)));
    }
    return base_.write(to, bytes);
  }
  bool isOpen(Stream stream) override { return base_.isOpen(stream); }
  bool isInteractive(Stream stream) override { return base_.isInteractive(stream); }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    if (hit(OsCall::CreateHeldFile)) return injected();
    return base_.createHeldFile(name, file);
  }
  OsResult seek(const FileHandle& file, std::int64_t offset) override {
    if (hit(OsCall::Seek)) return injected();
    return base_.seek(file, offset);
  }
  OsResult writeFile(const FileHandle& file, std::span<const char> bytes) override {
    if (hit(OsCall::WriteFile)) {
      return injectedWrite(fault_.partial == 0 ? OsResult{} : base_.writeFile(file, partOf(bytes)));
    }
    return base_.writeFile(file, bytes);
  }
  OsResult truncate(const FileHandle& file) override {
    if (hit(OsCall::Truncate)) return injected();
    return base_.truncate(file);
  }
  OsResult close(FileHandle file) override {
    const OsResult closed = base_.close(std::move(file));  // a failing close still lets go of it
    if (hit(OsCall::Close)) return injected();
    return closed;
  }
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    return base_.openRegularFile(name, file);
  }
  OsResult readFile(const FileHandle& file, std::span<char> into) override {
    if (hit(OsCall::ReadFile)) return injected();
    return base_.readFile(file, into);
  }
  std::vector<std::string> pathDirectories() override { return base_.pathDirectories(); }
  std::string programDirectory() override { return base_.programDirectory(); }
  char directorySeparator() const override { return base_.directorySeparator(); }

  bool fired() const { return fired_; }

 private:
  bool hit(OsCall call) {
    if (call != fault_.call || ++seen_ != fault_.nth) return false;
    fired_ = true;
    return true;
  }
  OsResult injected() const { return {0, fault_.error}; }
  OsResult injectedWrite(OsResult moved) const { return {moved.count, fault_.error}; }
  std::span<const char> partOf(std::span<const char> bytes) const {
    return bytes.first(std::min(bytes.size(), fault_.partial));
  }

  Os& base_;
  Fault fault_;
  int seen_ = 0;
  bool fired_ = false;
};

}  // namespace quern
