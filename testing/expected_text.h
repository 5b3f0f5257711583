#pragma once

// The program's fixed texts as the tests expect them, written out independently of the code.

#include <string>

namespace quern::expected {

inline constexpr const char* kPrompt1 = "Enter the first number within integer range: ";
inline constexpr const char* kPrompt2 = "Enter the second number within integer range: ";
inline constexpr const char* kEndText = "\nProgram completed\nPress Enter to Continue.";

// The fatal report when no error-text file is found.
inline std::string fallback(int number) {
  return "Cannot open error file \"ZEMTI.VRX\", error # " + std::to_string(number) + ".\r\n";
}

}  // namespace quern::expected
