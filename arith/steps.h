#pragma once

// Watching the word's operations at work: ADD, MULTIPLY and RNCONVERSION tell an observer each
// step as they make it, so that what a learner is shown is made by the code that makes the
// results. The default observer, Unwatched, does nothing: the compiler leaves nothing of it.

#include <array>

#include "arith/bit_word.h"

namespace quern {

// The way ADD went: equal signs, opposite signs, or opposite signs with equal magnitudes.
enum class AddPath { Equal, Opposite, Cancel };

// Every step an operation can tell, ignored. An observer replaces the ones it wants.
struct Unwatched {
  constexpr void addPath(AddPath /*path*/) {}
  // Opposite signs: the first position where the magnitudes differ, which decides the larger.
  constexpr void addLarger(int /*M*/) {}
  // The smaller magnitude S inverted from P, the larger one's leading one, down to 32.
  constexpr void addComplemented(int /*P*/, const BitWord& /*S*/) {}
  // S after one is added at its lowest position.
  constexpr void addIncremented(const BitWord& /*S*/) {}
  // The adder's pass: its carry word, and the word it made (before an excess bit is dropped).
  constexpr void addAdded(const CarryWord& /*CO*/, const BitWord& /*B3*/) {}
  // One multiplier position I: the partial product TM, the adder's carries, the product after,
  // and whether the step left the word (its message is printed).
  constexpr void multiplyStep(int /*I*/, const BitWord& /*TM*/, const CarryWord& /*CO*/,
                              const BitWord& /*BNM3*/, bool /*overflowed*/) {}
  // The position of the leading one (33 for a zero magnitude).
  constexpr void realLeadingOne(int /*I*/) {}
  // A magnitude bit past the 23 the fraction keeps: truncated away.
  constexpr void realDropped(int /*position*/, bool /*flag*/) {}
};

// What ADD did, as AddWatcher records it.
struct AddSteps {
  AddPath path = AddPath::Equal;
  int larger = 0;  // M, with Opposite
  int P = 0;       // with Opposite
  BitWord complemented;
  BitWord incremented;
  CarryWord carries;  // not with Cancel
  BitWord beforeDrop;
};

struct AddWatcher : Unwatched {
  AddSteps steps;
  constexpr void addPath(AddPath path) { steps.path = path; }
  constexpr void addLarger(int M) { steps.larger = M; }
  constexpr void addComplemented(int P, const BitWord& S) {
    steps.P = P;
    steps.complemented = S;
  }
  constexpr void addIncremented(const BitWord& S) { steps.incremented = S; }
  constexpr void addAdded(const CarryWord& CO, const BitWord& B3) {
    steps.carries = CO;
    steps.beforeDrop = B3;
  }
};

// One step of MULTIPLY, for multiplier position I from 32 down to 2.
struct MultiplyStep {
  int position = 0;
  BitWord partial;
  CarryWord carries;
  BitWord product;
  bool overflowed = false;
};

struct MultiplyWatcher : Unwatched {
  std::array<MultiplyStep, kWordFlags - 1> steps{};
  int count = 0;
  constexpr void multiplyStep(int I, const BitWord& TM, const CarryWord& CO, const BitWord& BNM3,
                              bool overflowed) {
    steps.at(static_cast<std::size_t>(count++)) = {I, TM, CO, BNM3, overflowed};
  }
};

struct RealWatcher : Unwatched {
  int leadingOne = kWordFlags + 1;
  std::array<bool, kWordFlags + 1> dropped{};  // by position; only those past the fraction
  int firstDropped = kWordFlags + 1;
  constexpr void realLeadingOne(int I) { leadingOne = I; }
  constexpr void realDropped(int position, bool flag) {
    if (position < firstDropped) firstDropped = position;
    dropped.at(static_cast<std::size_t>(position)) = flag;
  }
};

}  // namespace quern
