#include "run/fatal_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace quern {
namespace {

constexpr std::size_t kLongDigits = 24;  // a sign and the digits of any long

// How a report presents each error after its text: with the failing unit's file and designation,
// and with the unit's record and column too, or with neither.
enum class Shows { Text, Unit, Record };

struct Presentation {
  ErrorNumber number;
  Shows shows;
};

constexpr std::array kPresentations = {
    Presentation{ErrorNumber::NoMemory, Shows::Text},
    Presentation{ErrorNumber::EndOfInput, Shows::Record},
    Presentation{ErrorNumber::CannotTruncate, Shows::Text},
    Presentation{ErrorNumber::NotSeparated, Shows::Record},
    Presentation{ErrorNumber::BadEntry, Shows::Record},
    Presentation{ErrorNumber::CannotPosition, Shows::Unit},
    Presentation{ErrorNumber::CannotClose, Shows::Unit},
    Presentation{ErrorNumber::ReadFailed, Shows::Record},
    Presentation{ErrorNumber::WriteFailed, Shows::Record},
    Presentation{ErrorNumber::ZeroRepeat, Shows::Record},
    Presentation{ErrorNumber::CannotOpen, Shows::Unit},
    Presentation{ErrorNumber::InUse, Shows::Unit},
    Presentation{ErrorNumber::OutOfRange, Shows::Unit},
};

static_assert(kPresentations.size() == kErrorTable.size() &&
                  std::equal(kPresentations.begin(), kPresentations.end(), kErrorTable.begin(),
                             [](const Presentation& shown, const ErrorFacts& row) {
                               return shown.number == row.number;
                             }),
              "one presentation for every error number, in the table's order");

constexpr Shows showsOf(ErrorNumber number) {
  for (const Presentation& row : kPresentations) {
    if (row.number == number) return row.shows;
  }
  return Shows::Text;
}

// Collects text in a pending line and writes out a line of at most 79 columns whenever 79 or
// more characters are pending: up to the last blank among the first 80, which stays pending,
// or the first 79 characters when no blank past the first could end the line.
class LineCutter {
 public:
  void add(std::string_view text) {
    pending_ += text;
    while (pending_.size() >= kReportLineColumns) {
      const std::size_t blank =
          std::string_view(pending_).substr(0, kReportLineColumns + 1).find_last_of(' ');
      const std::size_t cut =
          blank == std::string_view::npos || blank == 0 ? kReportLineColumns : blank;
      out_.append(pending_, 0, cut);
      out_ += "\r\n";
      pending_.erase(0, cut);
    }
  }
  void add(long number) {
    std::array<char, kLongDigits> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    add(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
  }

  // Writes out what is pending as it stands, with nothing after it.
  void flush() {
    out_ += pending_;
    pending_.clear();
  }

  std::string take() {
    flush();
    return std::move(out_);
  }

 private:
  std::string pending_;
  std::string out_;
};

std::string fallbackLine(std::string_view opening, ErrorNumber n) {
  return std::string(opening) + '"' + std::string(kErrorTextFileName) + "\", error # " +
         std::to_string(static_cast<int>(n)) + ".\r\n";
}

}  // namespace

std::string buildFatalReport(const ErrorTexts& texts, const Status& failure,
                             const SourceLine& where) {
  const ErrorNumber n = failure.number();
  std::string report;
  if (texts.found == ErrorTexts::Found::Missing) {
    report = fallbackLine("Cannot open error file ", n);
  } else if (texts.found == ErrorTexts::Found::Unusable) {
    report = fallbackLine("Incompatible error file ", n);
  } else {
    LineCutter cutter;
    cutter.add(texts.textOf(n));
    const Shows shows = showsOf(n);
    if (const auto& unit = failure.unit(); unit && shows != Shows::Text) {
      cutter.add(",");
      cutter.add(" FILE=");
      cutter.add(unit->fileName);
      cutter.add(", UNIT=");
      cutter.add(unit->designation);
      if (shows == Shows::Record) {
        cutter.add(" RECORD=");
        cutter.add(unit->record);
        cutter.add(texts.column);
        cutter.add(unit->position);
      }
    }
    cutter.flush();
    cutter.add(".\r\n");
    cutter.add(texts.line);
    cutter.add(static_cast<long>(where.line));
    cutter.add(texts.file);
    cutter.add(where.file);
    report = cutter.take() + ".\r\n";
  }
  if (report.size() > kFatalReportBytes) report.resize(kFatalReportBytes);
  return report;
}

}  // namespace quern
