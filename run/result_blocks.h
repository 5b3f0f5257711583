#pragma once

#include "arith/bit_word.h"
#include "run/session.h"
#include "textio/status.h"

namespace quern {

// Computes and reports the sum, the difference (BN1 - BN2) and the product, each as its word,
// its decimal value and its single-precision pattern, on the console and then in the report
// file. The messages of an operation come before the records of its result. Where the session
// is watched, the results are recorded there with their steps.
[[nodiscard]] Status reportResults(Session& session, const BitWord& BN1, const BitWord& BN2);

}  // namespace quern
