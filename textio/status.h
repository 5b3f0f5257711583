#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace quern {

// Every error number a fatal report can carry, one row each: the number and its name in the
// code. The number, in decimal, is its key in the error-text file. A new error number is one new
// row here, one row in the fatal report's presentation (run/fatal_report.cpp) and one text in the
// error-text file; the enum and the keys follow from this table.
#define QUERN_ERROR_TABLE(ROW)                                                               \
  ROW(80, NoMemory)        /* never raised: failed allocations end it; kept for the texts */ \
  ROW(94, EndOfInput)      /* console input ended before a value */                          \
  ROW(95, CannotTruncate)  /* the report file could not be cut to length zero */             \
  ROW(112, NotSeparated)   /* an entry's value not followed by a separator */                \
  ROW(113, BadEntry)       /* no digit, or more than 30 sign and digit characters */         \
  ROW(122, CannotPosition) /* the report file could not be positioned */                     \
  ROW(123, CannotClose)    /* closing the report file failed */                              \
  ROW(124, ReadFailed)     /* reading standard input failed */                               \
  ROW(125, WriteFailed)    /* a write failed or wrote less than asked */                     \
  ROW(126, ZeroRepeat)     /* an entry with the repeat count 0 */                            \
  ROW(137, CannotOpen)     /* the report file or a console stream cannot be opened */        \
  ROW(160, InUse)          /* the report file is held by another program */                  \
  ROW(174, OutOfRange)     /* an entry's value outside the 32-bit signed range */

enum class ErrorNumber : int {
  None = 0,
// The name becomes an enumerator: it cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define QUERN_ERROR_ENUMERATOR(number, name) name = number,
  QUERN_ERROR_TABLE(QUERN_ERROR_ENUMERATOR)
#undef QUERN_ERROR_ENUMERATOR
};

struct ErrorFacts {
  ErrorNumber number;
  std::string_view key;
};

inline constexpr std::array kErrorTable = {
#define QUERN_ERROR_ROW(number, name) ErrorFacts{ErrorNumber::name, #number},
    QUERN_ERROR_TABLE(QUERN_ERROR_ROW)
#undef QUERN_ERROR_ROW
};

static_assert(std::is_sorted(kErrorTable.begin(), kErrorTable.end(),
                             [](const ErrorFacts& a, const ErrorFacts& b) {
                               return a.number < b.number;
                             }),
              "error numbers in ascending order, each once");
static_assert(std::adjacent_find(kErrorTable.begin(), kErrorTable.end(),
                                 [](const ErrorFacts& a, const ErrorFacts& b) {
                                   return a.number == b.number;
                                 }) == kErrorTable.end(),
              "each error number once");

// The row of a number; every number but None has one.
constexpr const ErrorFacts* factsOf(ErrorNumber number) {
  for (const ErrorFacts& row : kErrorTable) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

// The destination a statement failed on, as the fatal report names it. The file name refers to
// storage that lives as long as the destination does.
struct FailingUnit {
  std::string_view fileName;     // "STDIN", "STDOUT" or the report file's name
  std::string_view designation;  // "*" for the console, "1" for the report file
  long record = 0;               // the current record, counted from 1
  // Input: the column, from 1, where the entry went wrong. Output: the columns the record
  // held when the failure came.
  long position = 0;
};

// The outcome of a statement: success, or the error number and, where there is one, the unit
// it failed on.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  explicit Status(ErrorNumber number) : number_(number) {}
  Status(ErrorNumber number, const FailingUnit& unit) : number_(number) {
    if (number != ErrorNumber::None) unit_ = unit;
  }

  bool ok() const { return number_ == ErrorNumber::None; }
  ErrorNumber number() const { return number_; }
  const std::optional<FailingUnit>& unit() const { return unit_; }

 private:
  ErrorNumber number_ = ErrorNumber::None;
  std::optional<FailingUnit> unit_;
};

}  // namespace quern

// Ends the enclosing function with the status of a statement that failed, so that a sequence of
// statements reads one to a line, in the order they run.
#define QUERN_RETURN_IF_ERROR(statement)                                    \
  do {                                                                      \
    if (::quern::Status quern_status_ = (statement); !quern_status_.ok()) { \
      return quern_status_;                                                 \
    }                                                                       \
  } while (false)
