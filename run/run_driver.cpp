#include "run/run_driver.h"

#include <cstdint>
#include <string_view>

#include "arith/conversion.h"
#include "run/lifecycle.h"
#include "run/result_blocks.h"
#include "run/statements.h"

namespace quern {
namespace {

constexpr auto kConsole = Destination::Console;
constexpr auto kReport = Destination::Report;
constexpr std::string_view kReportName = "Quernlog.txt";
constexpr Text kFirstPrompt = "Enter the first number within integer range: ";
constexpr Text kSecondPrompt = "Enter the second number within integer range: ";
constexpr Text kEchoLabel = "BinaryNumber1is:";  // the same label for both numbers

Status runDialogue(Session& session) {
  QUERN_RETURN_IF_ERROR(openReportFile(session, kReportName));

  std::int32_t INPUT1 = 0;
  std::int32_t INPUT2 = 0;
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, kFirstPrompt));
  QUERN_RETURN_IF_ERROR(readConsoleInteger(session, &INPUT1));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, kSecondPrompt));
  QUERN_RETURN_IF_ERROR(readConsoleInteger(session, &INPUT2));

  const BitWord BN1 = CONVERTTO32INTBITWORD(INPUT1);
  const BitWord BN2 = CONVERTTO32INTBITWORD(INPUT2);
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, kEchoLabel, BN1));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, kEchoLabel, BN2));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, kEchoLabel, BN1));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, kEchoLabel, BN2));

  QUERN_RETURN_IF_ERROR(reportResults(session, BN1, BN2));
  return closeReportFile(session);
}

void keepFailure(const Status& failure, RunRecord* record) {
  record->failure = failure.number();
  if (const auto& unit = failure.unit()) {
    record->unit = unit->fileName;
    record->record = unit->record;
    record->position = unit->position;
  }
}

}  // namespace

int runQuern(Os& os, RunRecord* record) {
  Session session(os, record != nullptr ? &record->steps : nullptr);
  if (Status s = runDialogue(session); !s.ok()) {
    if (record != nullptr) keepFailure(s, record);
    return failRun(session, s);
  }
  return endRun(session);
}

}  // namespace quern
