#include "run/run_driver.h"

#include <cstdint>

#include "arith/conversion.h"
#include "run/lifecycle.h"
#include "run/result_blocks.h"
#include "run/statements.h"

namespace quern {
namespace {

constexpr auto kConsole = Destination::Console;
constexpr auto kReport = Destination::Report;
constexpr Text kEchoLabel = "BinaryNumber1is:";  // the same label for both numbers

Status runDialogue(Session& session) {
  if (Status s = openReportFile(session, "Quernlog.txt"); !s.ok()) return s;

  std::int32_t INPUT1 = 0;
  std::int32_t INPUT2 = 0;
  if (Status s = writeRecord(session, kConsole, "Enter the first number within integer range: ");
      !s.ok()) {
    return s;
  }
  if (Status s = readConsoleInteger(session, &INPUT1); !s.ok()) return s;
  if (Status s = writeRecord(session, kConsole, "Enter the second number within integer range: ");
      !s.ok()) {
    return s;
  }
  if (Status s = readConsoleInteger(session, &INPUT2); !s.ok()) return s;

  const BitWord BN1 = CONVERTTO32INTBITWORD(INPUT1);
  const BitWord BN2 = CONVERTTO32INTBITWORD(INPUT2);
  if (Status s = writeRecord(session, kConsole, kEchoLabel, BN1); !s.ok()) return s;
  if (Status s = writeRecord(session, kConsole, kEchoLabel, BN2); !s.ok()) return s;
  if (Status s = writeRecord(session, kReport, kEchoLabel, BN1); !s.ok()) return s;
  if (Status s = writeRecord(session, kReport, kEchoLabel, BN2); !s.ok()) return s;

  if (Status s = reportResults(session, BN1, BN2); !s.ok()) return s;
  return closeReportFile(session);
}

}  // namespace

int runQuern(Os& os) {
  Session session(os);
  if (Status s = runDialogue(session); !s.ok()) return failRun(session, s);
  return endRun(session);
}

}  // namespace quern
