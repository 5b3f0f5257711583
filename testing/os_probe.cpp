// A second program for the operating-system contract tests, built for each platform: it does one
// thing through the real layer, as a run of Quern would, and says how it went on its output.
//   os_probe hold NAME  replaces NAME with a file it holds and writes "held by the probe" into,
//                       says "held" (or why not: "in use", "refused", "not found", "other"),
//                       and keeps the file until its input ends
//   os_probe copy       copies its input to its output through the layer's streams, then says
//                       whether its input was interactive
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "os/os.h"

namespace {

using quern::Os;
using quern::Stream;

bool say(Os& os, std::string_view text) {
  return os.write(Stream::Output, std::span<const char>(text.data(), text.size())).ok();
}

// Reads until the input ends; false when a read fails.
template <typename Each>
bool readAll(Os& os, Each each) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const quern::OsResult got = os.read(Stream::Input, buffer);
    if (!got.ok()) return false;
    if (got.count == 0) return true;
    if (!each(std::span<const char>(buffer.data(), got.count))) return false;
  }
}

std::string_view why(quern::OsError error) {
  switch (error) {
    case quern::OsError::None:
      return "held\n";
    case quern::OsError::InUse:
      return "in use\n";
    case quern::OsError::NotFound:
      return "not found\n";
    case quern::OsError::Refused:
      return "refused\n";
    case quern::OsError::Other:
      break;
  }
  return "other\n";
}

int hold(Os& os, const char* name) {
  quern::FileHandle file;
  if (const quern::OsResult held = os.createHeldFile(name, &file); !held.ok()) {
    return say(os, why(held.error)) ? 1 : 2;
  }
  constexpr std::string_view kMark = "held by the probe\n";
  if (!os.writeFile(file, std::span<const char>(kMark.data(), kMark.size())).ok() ||
      !say(os, why(quern::OsError::None))) {
    return 2;
  }
  const bool ended = readAll(os, [](std::span<const char>) { return true; });
  return os.close(std::move(file)).ok() && ended ? 0 : 2;
}

int copy(Os& os) {
  if (!readAll(os, [&os](std::span<const char> bytes) {
        return os.write(Stream::Output, bytes).ok();
      })) {
    return 2;
  }
  return say(os, os.isInteractive(Stream::Input) ? "interactive\n" : "not interactive\n") ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  quern::prepareProcess();
  Os& os = quern::systemOs();
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "hold" && argc == 3) return hold(os, argv[2]);
  if (what == "copy" && argc == 2) return copy(os);
  return 3;
}
