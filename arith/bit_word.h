#pragma once

#include <array>

namespace quern {

// A sign-magnitude word of 32 flags. Position 1 is the sign (true = negative); positions 2..32
// carry the magnitude bits of weight 2^30 down to 2^0. Negative zero is a legal word.
inline constexpr int kWordFlags = 32;

class BitWord {
 public:
  // Positions are 1-based and most significant first, as the algorithms count them.
  constexpr bool operator()(int position) const { return flags_[index(position)]; }
  constexpr bool& operator()(int position) { return flags_[index(position)]; }

  friend constexpr bool operator==(const BitWord&, const BitWord&) = default;

 private:
  static constexpr std::size_t index(int position) {
    return static_cast<std::size_t>(position - 1);
  }
  std::array<bool, kWordFlags> flags_{};
};

// The adder's carries: the carry out of position K is kept at position K - 1, so position 1
// holds the carry out of the top magnitude bit.
using CarryWord = BitWord;

}  // namespace quern
