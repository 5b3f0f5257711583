#pragma once

#include <cstddef>
#include <string_view>

namespace quern {

// No record is longer than this many columns, on the console or in the report file.
inline constexpr int kRecordColumns = 80;

// A text item: 1 to 80 characters, fixed when the program is compiled, so that every record
// the program writes has a known bound and no text is ever split.
class Text {
 public:
  // Implicit, so that a literal stands wherever a text item is wanted.
  template <std::size_t N>
  consteval Text(const char (&chars)[N]) : chars_(chars, N - 1) {
    static_assert(N >= 2 && N - 1 <= static_cast<std::size_t>(kRecordColumns),
                  "a text item holds 1 to 80 characters");
  }

  std::string_view chars() const { return chars_; }

 private:
  std::string_view chars_;
};

}  // namespace quern
