#pragma once

// The statements of a run: each records its own source location, then opens, closes, reads or
// writes one record, and returns the status of the first operation that failed.

#include <cstdint>
#include <string_view>
#include <variant>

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

// What may follow a record's text: nothing, a word's flags, or an integer.
using RecordItem = std::variant<std::monostate, BitWord, std::int32_t>;

[[nodiscard]] Status writeRecord(Session& session, Destination to, Text text,
                                 const RecordItem& item = {}, const Here& where = Here::current());

}  // namespace quern
