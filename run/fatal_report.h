#pragma once

#include <cstddef>
#include <string>

#include "run/error_texts.h"
#include "run/source_line.h"
#include "textio/status.h"

namespace quern {

inline constexpr std::size_t kFatalReportBytes = 255;
inline constexpr std::size_t kReportLineColumns = 79;

// The fatal report of a failure at the given statement, at most 255 bytes. With usable texts:
// the error's text, the failing unit (and record) where the number names them, and the
// location line, cut into lines of at most 79 columns. Otherwise one line saying the
// error-text file could not be opened or is incompatible, with the error number.
std::string buildFatalReport(const ErrorTexts& texts, const Status& failure,
                             const SourceLine& where);

}  // namespace quern
