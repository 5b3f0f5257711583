#pragma once

// The statements of a run: each records its own source location, then opens, closes, reads or
// writes one record, and returns the status of the first operation that failed.

#include <cstdint>
#include <string_view>

#include "arith/bit_word.h"
#include "run/session.h"
#include "textio/status.h"
#include "textio/text.h"

namespace quern {

[[nodiscard]] Status openReportFile(Session& session, std::string_view name,
                                    const Here& where = Here::current());
[[nodiscard]] Status closeReportFile(Session& session, const Here& where = Here::current());
[[nodiscard]] Status readConsoleInteger(Session& session, std::int32_t* target,
                                        const Here& where = Here::current());

// A record of one text item.
[[nodiscard]] Status writeRecord(Session& session, Destination to, Text text,
                                 const Here& where = Here::current());
// A record of a label and a word's flags.
[[nodiscard]] Status writeRecord(Session& session, Destination to, Text label, const BitWord& word,
                                 const Here& where = Here::current());
// A record of a label and an integer.
[[nodiscard]] Status writeRecord(Session& session, Destination to, Text label, std::int32_t value,
                                 const Here& where = Here::current());

}  // namespace quern
