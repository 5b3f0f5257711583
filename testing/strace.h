#pragma once

// strace, which delays one system call of a program it starts, for the tests that race another
// program against a run on POSIX systems; where it is missing or may not trace, they are skipped.

#include <sys/syscall.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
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

namespace detail {

inline std::string contentOf(const std::string& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The numbers of the calls an injection names ("unlink,rename:delay_enter=..."); -1 for a name
// these tests never delay.
inline std::vector<long> callsOf(std::string_view injection) {
  static constexpr struct {
    std::string_view name;
    long number;
  } kCalls[] = {{"flock", SYS_flock},   {"unlink", SYS_unlink},     {"unlinkat", SYS_unlinkat},
                {"rename", SYS_rename}, {"renameat", SYS_renameat}, {"renameat2", SYS_renameat2}};
  std::vector<long> numbers;
  std::string_view names = injection.substr(0, injection.find(':'));
  while (!names.empty()) {
    const std::string_view name = names.substr(0, names.find(','));
    long number = -1;
    for (const auto& call : kCalls)
      if (call.name == name) number = call.number;
    numbers.push_back(number);
    names.remove_prefix(std::min(names.size(), name.size() + 1));
  }
  return numbers;
}

}  // namespace detail

// Waits until the program that a delaying strace started (tracer: strace's process, as the
// wrapper above leaves it) stands stopped in a call the injection delays: the sure sign that its
// delay has begun. False when that is not seen within ten seconds, or the tracer has ended.
inline bool delayBegun(pid_t tracer, std::string_view injection) {
  const std::vector<long> calls = detail::callsOf(injection);
  const std::string tracerDir = "/proc/" + std::to_string(tracer);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!std::filesystem::exists(tracerDir)) return false;
    const std::string children =
        detail::contentOf(tracerDir + "/task/" + std::to_string(tracer) + "/children");
    const long traced = std::atol(children.c_str());
    if (traced > 0) {
      const std::string dir = "/proc/" + std::to_string(traced);
      // "PID (NAME) STATE ...": t while the tracer holds it.
      const std::string stat = detail::contentOf(dir + "/stat");
      const std::size_t nameEnd = stat.rfind(')');
      const bool stopped = nameEnd != std::string::npos && stat.compare(nameEnd, 4, ") t ") == 0;
      // "NUMBER ARGUMENTS..." while it stands in a call.
      const long call = std::atol(detail::contentOf(dir + "/syscall").c_str());
      for (const long delayed : calls)
        if (stopped && call == delayed) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace quern::testing_strace
