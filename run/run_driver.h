#pragma once

#include "textio/os/os.h"

namespace quern {

// The whole run: the report file is replaced, two integers are asked for and read, their words
// echoed, the sum, difference and product reported, and the run ended. Returns the exit
// status: 0 after a normal run, 4 after a failed statement.
[[nodiscard]] int runQuern(Os& os);

}  // namespace quern
