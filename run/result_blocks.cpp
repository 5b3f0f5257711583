#include "run/result_blocks.h"

#include <cstdint>

#include "arith/add.h"
#include "arith/conversion.h"
#include "arith/multiply.h"
#include "arith/rn_conversion.h"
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

Status reportBlock(Session& session, const BlockLabels& labels, const BitWord& word) {
  const std::int32_t BASE10 = BASE2TOBASE10(word);
  if (Status s = writeRecord(session, kConsole, labels.result, word); !s.ok()) return s;
  if (Status s = writeRecord(session, kConsole, labels.result, BASE10); !s.ok()) return s;
  if (Status s = writeRecord(session, kReport, labels.result, word); !s.ok()) return s;
  if (Status s = writeRecord(session, kReport, labels.result, BASE10); !s.ok()) return s;
  const BitWord pattern = RNCONVERSION(word);
  if (Status s = writeRecord(session, kConsole, labels.pattern, pattern); !s.ok()) return s;
  return writeRecord(session, kReport, labels.pattern, pattern);
}

Status tellAddMessage(Session& session, AddMessage message) {
  switch (message) {
    case AddMessage::None:
      return Status();
    case AddMessage::SumExceeds: {
      constexpr Text kExceeds = "Sum excedes integer limit for 1 word representation of integer.";
      if (Status s = writeRecord(session, kConsole, kExceeds); !s.ok()) return s;
      return writeRecord(session, kReport, kExceeds);
    }
    case AddMessage::Cancel:
      return writeRecord(
          session, kConsole,
          "The two numbers cancel eachother out perfectly to account for a 0 resultant.");
  }
  return Status();
}

Status tellProductOverflows(Session& session, int steps) {
  constexpr Text kExceeds = "Product excedes integer limit for 1 word representation of integer.";
  for (int i = 0; i < steps; ++i) {
    if (Status s = writeRecord(session, kConsole, kExceeds); !s.ok()) return s;
    if (Status s = writeRecord(session, kReport, kExceeds); !s.ok()) return s;
  }
  return Status();
}

}  // namespace

Status reportResults(Session& session, const BitWord& BN1, const BitWord& BN2) {
  const AddResult BN3 = ADD(BN1, BN2);
  if (Status s = tellAddMessage(session, BN3.message); !s.ok()) return s;
  if (Status s = reportBlock(session, kSum, BN3.word); !s.ok()) return s;

  const BitWord BS1 = BN1;
  BitWord BS2 = BN2;
  BS2(1) = !BS2(1);
  const AddResult BS3 = ADD(BS1, BS2);
  if (Status s = tellAddMessage(session, BS3.message); !s.ok()) return s;
  if (Status s = reportBlock(session, kDifference, BS3.word); !s.ok()) return s;

  const MultiplyResult BNM3 = MULTIPLY(BN1, BN2);
  if (Status s = tellProductOverflows(session, BNM3.overflowSteps); !s.ok()) return s;
  return reportBlock(session, kProduct, BNM3.word);
}

}  // namespace quern
