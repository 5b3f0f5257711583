#include "testing/child_process.h"

#include <utility>

namespace quern::testing_process {

bool ChildProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t moved = writeSome(bytes);
    if (moved == 0) return false;
    bytes.remove_prefix(moved);
  }
  return true;
}

std::string ChildProcess::readLine() {
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end + 1);
      pending_.erase(0, end + 1);
      return line;
    }
    char buffer[512];
    const std::size_t got = readSome(buffer, sizeof buffer);
    if (got == 0) return std::exchange(pending_, {});
    pending_.append(buffer, got);
  }
}

std::string ChildProcess::readToEnd() {
  std::string all;
  for (std::string line = readLine(); !line.empty(); line = readLine())
    all += line;
  return all;
}

}  // namespace quern::testing_process
