// In a page no other process runs beside the program: no probe can be started.
#include "testing/child_process.h"

namespace quern::testing_process {

bool othersCanRun() {
  return false;
}

struct ChildProcess::Pipes {};

std::vector<std::string> delayingWrapper(std::string_view /*injection*/) {
  return {};
}

bool delayRequired() {
  return false;
}

ChildProcess::ChildProcess(const std::vector<std::string>& /*arguments*/,
                           const std::vector<std::string>& /*wrapper*/) {}
ChildProcess::~ChildProcess() = default;

bool ChildProcess::started() const {
  return false;
}
bool ChildProcess::delayBegun() {
  return false;
}
void ChildProcess::endInput() {}
int ChildProcess::wait() {
  return -1;
}
std::size_t ChildProcess::writeSome(std::string_view /*bytes*/) {
  return 0;
}
std::size_t ChildProcess::readSome(char* /*into*/, std::size_t /*size*/) {
  return 0;
}

}  // namespace quern::testing_process
