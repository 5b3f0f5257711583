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

namespace {

// Begins a record, puts the label and whatever putRest adds, and ends it; stops at a failure.
template <typename PutRest>
Status labelledRecord(Session& session, Destination to, Text label, PutRest putRest) {
  if (Status s = beginRecord(session.text, to); !s.ok()) return s;
  if (Status s = putText(session.text, to, label); !s.ok()) return s;
  if (Status s = putRest(); !s.ok()) return s;
  return endRecord(session.text, to);
}

}  // namespace

Status writeRecord(Session& session, Destination to, Text text, const Here& where) {
  recordLocation(session, where);
  return labelledRecord(session, to, text, [] { return Status(); });
}

Status writeRecord(Session& session, Destination to, Text label, const BitWord& word,
                   const Here& where) {
  recordLocation(session, where);
  return labelledRecord(session, to, label, [&] { return putFlagWord(session.text, to, word); });
}

Status writeRecord(Session& session, Destination to, Text label, std::int32_t value,
                   const Here& where) {
  recordLocation(session, where);
  return labelledRecord(session, to, label, [&] { return putInteger(session.text, to, value); });
}

}  // namespace quern
