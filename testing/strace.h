#pragma once

// strace, which delays one system call of a program it starts, for the tests that race another
// program against a run on POSIX systems; where it is missing or may not trace, they are skipped,
// unless it is required.

#include <sys/syscall.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/file_helpers.h"

namespace quern::testing_strace {

inline constexpr const char* kStrace = "/usr/bin/strace";

// Whether strace is there and may trace a program here.
inline bool canDelay() {
  static const bool can = std::filesystem::exists(kStrace) &&
                          std::system(
                              "/usr/bin/strace -o /dev/null -e inject=flock:delay_enter=1:when=1 "
                              "/bin/true >/dev/null 2>&1") == 0;
  return can;
}

// Whether strace must be there, as in CI (QUERN_NEED_STRACE set and not "0"): a race test that
// finds it missing then fails instead of skipping, so that a run proves what it says.
inline bool required() {
  const char* need = std::getenv("QUERN_NEED_STRACE");
  return need != nullptr && *need != '\0' && std::string_view(need) != "0";
}

// What starts a program with a call delayed as the injection says ("flock:delay_enter=500000:
// when=1"). A sanitized build's leak check cannot work under a tracer: it is turned off for that
// run alone.
inline std::vector<std::string> delaying(std::string_view injection) {
  const char* options = std::getenv("ASAN_OPTIONS");
  return {"/usr/bin/env",
          "ASAN_OPTIONS=" + std::string(options == nullptr ? "" : options) + ":detect_leaks=0",
          kStrace,
          "-o",
          "/dev/null",
          "-e",
          "inject=" + std::string(injection)};
}

namespace detail {

// The numbers of the calls the injection among a tracer's arguments names ("inject=unlink,rename:
// delay_enter=..."), the arguments as /proc gives them; none before strace has started.
inline std::vector<long> delayedCalls(const std::string& arguments) {
  static constexpr struct {
    std::string_view name;
    long number;
  } kCalls[] = {{"flock", SYS_flock},   {"unlink", SYS_unlink},     {"unlinkat", SYS_unlinkat},
                {"rename", SYS_rename}, {"renameat", SYS_renameat}, {"renameat2", SYS_renameat2}};
  const std::size_t at = arguments.find("inject=");
  if (at == std::string::npos) return {};
  std::string_view names = std::string_view(arguments).substr(at + 7);
  names = names.substr(0, names.find(':'));
  std::vector<long> numbers;
  while (!names.empty()) {
    const std::string_view name = names.substr(0, names.find(','));
    for (const auto& call : kCalls)
      if (call.name == name) numbers.push_back(call.number);
    names.remove_prefix(std::min(names.size(), name.size() + 1));
  }
  return numbers;
}

}  // namespace detail

// The program a delaying strace started (tracer: strace's process), once it has; 0 before.
inline pid_t tracedBy(pid_t tracer) {
  const std::string tracerDir = "/proc/" + std::to_string(tracer);
  return static_cast<pid_t>(
      std::atol(testing_files::readFile(tracerDir + "/task/" + std::to_string(tracer) + "/children")
                    .c_str()));
}

// Whether the program stands stopped by its tracer in a system call of these numbers.
inline bool stoppedIn(pid_t traced, const std::vector<long>& calls) {
  using testing_files::readFile;
  const std::string dir = "/proc/" + std::to_string(traced);
  // "PID (NAME) STATE ...": t while the tracer holds it.
  const std::string stat = readFile(dir + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  const bool stopped = nameEnd != std::string::npos && stat.compare(nameEnd, 4, ") t ") == 0;
  // "NUMBER ARGUMENTS..." while it stands in a call.
  const long call = std::atol(readFile(dir + "/syscall").c_str());
  return stopped && std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Waits until the program that a delaying strace started (tracer: strace's process, as the
// wrapper above leaves it) stands stopped in a call the injection delays: the sure sign that its
// delay has begun. False when that is not seen within ten seconds, or the tracer has ended.
inline bool delayBegun(pid_t tracer) {
  using testing_files::readFile;
  const std::string tracerDir = "/proc/" + std::to_string(tracer);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!std::filesystem::exists(tracerDir)) return false;
    const std::vector<long> calls = detail::delayedCalls(readFile(tracerDir + "/cmdline"));
    const pid_t traced = tracedBy(tracer);
    if (traced > 0 && stoppedIn(traced, calls)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace quern::testing_strace
