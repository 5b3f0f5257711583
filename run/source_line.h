#pragma once

#include <string_view>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace quern {

#if defined(__cpp_lib_source_location)
using Here = std::source_location;
#else
// The same capture for compilers whose library lacks std::source_location (the clang that
// builds the fuzzers and runs clang-tidy here): the builtins both compilers know.
struct Here {
  static constexpr Here current(const char* file = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
    Here here;
    here.file_ = file;
    here.line_ = line;
    return here;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

// Where a statement stands in this program's source: the file's own name and the line.
struct SourceLine {
  std::string_view file;
  unsigned line = 0;
};

// The statement's line with the source file's own name, without the directories of the build.
constexpr SourceLine sourceLineOf(const Here& where) {
  std::string_view file = where.file_name();
  if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  return {file, static_cast<unsigned>(where.line())};
}

}  // namespace quern
