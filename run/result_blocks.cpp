#include "run/result_blocks.h"

#include <cstdint>

// The statements below keep their lines: a fatal report names the source line of the one that
// failed, and people compare reports.
#include "arith/conversion.h"
#include "run/result_texts.h"
#include "run/results.h"
#include "run/statements.h"

namespace quern {
namespace {

constexpr auto kConsole = Destination::Console;
constexpr auto kReport = Destination::Report;

struct BlockLabels {
  Text result;
  Text pattern;
};

constexpr BlockLabels kSum{"Sum is: ", "Sum as a real: "};
constexpr BlockLabels kDifference{"Input1-Input2: ", "In1-In2 as real:"};
constexpr BlockLabels kProduct{"Product is: ", "Productasareal:"};

constexpr Text kSumExceeds{kSumExceedsText};
constexpr Text kCancel{kCancelText};
constexpr Text kProductExceeds{kProductExceedsText};

Status reportBlock(Session& session, const BlockLabels& labels, const ResultBlock& block) {
  const std::int32_t BASE10 = BASE2TOBASE10(block.word);
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, labels.result, block.word));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, labels.result, BASE10));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, labels.result, block.word));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, labels.result, BASE10));
  const BitWord& pattern = block.pattern;
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, labels.pattern, pattern));
  return writeRecord(session, kReport, labels.pattern, pattern);
}

Status tellAddMessage(Session& session, AddMessage message) {
  switch (message) {
    case AddMessage::None:
      return Status();
    case AddMessage::SumExceeds:
      QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, kSumExceeds));
      return writeRecord(session, kReport, kSumExceeds);
    case AddMessage::Cancel:
      return writeRecord(session, kConsole, kCancel);  // the console only
  }
  return Status();
}

Status tellProductOverflows(Session& session, int steps) {
  for (int i = 0; i < steps; ++i) {
    QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, kProductExceeds));
    QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, kProductExceeds));
  }
  return Status();
}

}  // namespace

Status reportResults(Session& session, const BitWord& BN1, const BitWord& BN2) {
  const Results results =
      session.steps != nullptr ? recordResults(BN1, BN2, session.steps) : computeResults(BN1, BN2);
  QUERN_RETURN_IF_ERROR(tellAddMessage(session, results.sumMessage));
  QUERN_RETURN_IF_ERROR(reportBlock(session, kSum, results.sum));
  QUERN_RETURN_IF_ERROR(tellAddMessage(session, results.differenceMessage));
  QUERN_RETURN_IF_ERROR(reportBlock(session, kDifference, results.difference));
  QUERN_RETURN_IF_ERROR(tellProductOverflows(session, results.productOverflows));
  return reportBlock(session, kProduct, results.product);
}

}  // namespace quern
