#pragma once

// What the page is given of a run: its two words and their values, its results and the steps
// of their arithmetic, as JSON. web/quern.d.ts declares the same shape for the page's script
// (RunSteps); every word is 32 letters, T or F, position 1 first.

#include <string>

#include "run/results.h"
#include "run/run_driver.h"

namespace quern {

std::string stepsJson(const RunSteps& steps);

// What a watched run tells its page: {"failure", "steps"}, each null where there is none; a
// failure as {"number", "unit", "record", "position"}.
std::string runJson(const RunRecord& record);

}  // namespace quern
