#pragma once

#include <string>

#include "arith/bit_word.h"

namespace quern {

// The word as 32 letters T and F, position 1 first: the form tests compare and print.
inline std::string wordText(const BitWord& word) {
  std::string text;
  for (int position = 1; position <= kWordFlags; ++position)
    text += word(position) ? 'T' : 'F';
  return text;
}

}  // namespace quern
