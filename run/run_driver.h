#pragma once

#include "run/results.h"
#include "textio/os/os.h"

namespace quern {

// The whole run: the report file is replaced, two integers are asked for and read, their words
// echoed, the sum, difference and product reported, and the run ended. Returns the exit
// status: 0 after a normal run, 4 after a failed statement. Given steps, a run that gets as far
// as its results records them in *steps with every step of their arithmetic; the program
// itself watches nothing.
[[nodiscard]] int runQuern(Os& os, RunSteps* steps = nullptr);

}  // namespace quern
