#include "run/result_blocks.h"

#include <cstdint>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
#include "run/result_texts.h"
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

Status reportBlock(Session& session, const BlockLabels& labels, const BitWord& word) {
  const std::int32_t BASE10 = BASE2TOBASE10(word);
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, labels.result, word));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kConsole, labels.result, BASE10));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, labels.result, word));
  QUERN_RETURN_IF_ERROR(writeRecord(session, kReport, labels.result, BASE10));
  const BitWord pattern = RNCONVERSION(word);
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
  const AddResult BN3 = ADD(BN1, BN2);
  QUERN_RETURN_IF_ERROR(tellAddMessage(session, BN3.message));
  QUERN_RETURN_IF_ERROR(reportBlock(session, kSum, BN3.word));

  const BitWord BS1 = BN1;
  BitWord BS2 = BN2;
  BS2(1) = !BS2(1);
  const AddResult BS3 = ADD(BS1, BS2);
  QUERN_RETURN_IF_ERROR(tellAddMessage(session, BS3.message));
  QUERN_RETURN_IF_ERROR(reportBlock(session, kDifference, BS3.word));

  const MultiplyResult BNM3 = MULTIPLY(BN1, BN2);
  QUERN_RETURN_IF_ERROR(tellProductOverflows(session, BNM3.overflowSteps));
  return reportBlock(session, kProduct, BNM3.word);
}

}  // namespace quern
