#pragma once

// What the page is given of a run: its two words, its results and the steps of their
// arithmetic, as JSON. web/quern.d.ts declares the same shape for the page's script (RunSteps);
// every word is 32 letters, T or F, position 1 first.

#include <string>

#include "run/results.h"

namespace quern {

std::string stepsJson(const RunSteps& steps);

}  // namespace quern
