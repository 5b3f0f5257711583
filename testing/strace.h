#pragma once

// strace, which delays one system call of a program it starts, for the tests that race another
// program against a run on POSIX systems; where it is missing or may not trace, they are skipped.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace quern::testing_strace
