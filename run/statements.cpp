#include "run/statements.h"

namespace quern {

Status openReport(Session& session, std::string_view name, const Here& where) {
  recordLocation(session, where);
  return openReportFile(session.text, name);
}

Status closeReport(Session& session, const Here& where) {
  recordLocation(session, where);
  return closeReportFile(session.text);
}

Status readEntry(Session& session, std::int32_t* target, const Here& where) {
  recordLocation(session, where);
  return readConsoleInteger(session.text, target);
}

Status writeRecord(Session& session, Destination to, Text text, const Here& where) {
  recordLocation(session, where);
  if (Status s = beginRecord(session.text, to); !s.ok()) return s;
  if (Status s = putText(session.text, to, text); !s.ok()) return s;
  return endRecord(session.text, to);
}

Status writeRecord(Session& session, Destination to, Text label, const BitWord& word,
                   const Here& where) {
  recordLocation(session, where);
  if (Status s = beginRecord(session.text, to); !s.ok()) return s;
  if (Status s = putText(session.text, to, label); !s.ok()) return s;
  if (Status s = putFlagWord(session.text, to, word); !s.ok()) return s;
  return endRecord(session.text, to);
}

Status writeRecord(Session& session, Destination to, Text label, std::int32_t value,
                   const Here& where) {
  recordLocation(session, where);
  if (Status s = beginRecord(session.text, to); !s.ok()) return s;
  if (Status s = putText(session.text, to, label); !s.ok()) return s;
  if (Status s = putInteger(session.text, to, value); !s.ok()) return s;
  return endRecord(session.text, to);
}

}  // namespace quern
