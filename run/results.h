#pragma once

// The arithmetic of a run, done once: the sum, the difference (the second word with its sign
// flag inverted) and the product, each with its single-precision pattern. The console and the
// report print these results; where a page shows how they were made, the same computation
// records its steps as it goes.

#include <cstdint>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "arith/steps.h"

namespace quern {

// A result word and its single-precision pattern, as a result block prints them.
struct ResultBlock {
  BitWord word;
  BitWord pattern;
};

// Each operation's result, and what it tells the user before its block.
struct Results {
  AddMessage sumMessage = AddMessage::None;
  ResultBlock sum;
  BitWord BS2;  // the difference's second operand: BN2 with its sign flag inverted
  AddMessage differenceMessage = AddMessage::None;
  ResultBlock difference;
  int productOverflows = 0;
  ResultBlock product;
};

// One observer for each operation of a run.
template <typename Add, typename Multiply, typename Real>
struct ResultWatchers {
  Add sum;
  Add difference;
  Multiply product;
  Real sumReal;
  Real differenceReal;
  Real productReal;
};

using UnwatchedResults = ResultWatchers<Unwatched, Unwatched, Unwatched>;
using WatchedResults = ResultWatchers<AddWatcher, MultiplyWatcher, RealWatcher>;

template <typename Watchers = UnwatchedResults>
constexpr Results computeResults(const BitWord& BN1, const BitWord& BN2,
                                 Watchers&& watch = Watchers()) {
  Results results;
  const AddResult BN3 = ADD(BN1, BN2, watch.sum);
  results.sumMessage = BN3.message;
  results.sum = {BN3.word, RNCONVERSION(BN3.word, watch.sumReal)};

  const BitWord BS1 = BN1;
  BitWord& BS2 = results.BS2;
  BS2 = BN2;
  BS2(1) = !BS2(1);
  const AddResult BS3 = ADD(BS1, BS2, watch.difference);
  results.differenceMessage = BS3.message;
  results.difference = {BS3.word, RNCONVERSION(BS3.word, watch.differenceReal)};

  const MultiplyResult BNM3 = MULTIPLY(BN1, BN2, watch.product);
  results.productOverflows = BNM3.overflowSteps;
  results.product = {BNM3.word, RNCONVERSION(BNM3.word, watch.productReal)};
  return results;
}

// A run's words, its results and every step that made them, for a page that shows them.
struct RunSteps {
  bool made = false;  // the run got as far as its results
  BitWord BN1;
  BitWord BN2;
  Results results;
  WatchedResults watch;
};

// Computes the results of two words, recording them and their steps in *steps.
inline Results recordResults(const BitWord& BN1, const BitWord& BN2, RunSteps* steps) {
  steps->watch = {};
  steps->results = computeResults(BN1, BN2, steps->watch);
  steps->BN1 = BN1;
  steps->BN2 = BN2;
  steps->made = true;
  return steps->results;
}

// The steps of two integers' arithmetic, made as a run makes them.
inline RunSteps stepsOf(std::int32_t first, std::int32_t second) {
  RunSteps steps;
  (void)recordResults(CONVERTTO32INTBITWORD(first), CONVERTTO32INTBITWORD(second), &steps);
  return steps;
}

}  // namespace quern
