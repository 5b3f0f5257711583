#include "run/statements.h"

namespace quern {

Status openReportFile(Session& session, std::string_view name, const Here& where) {
  recordLocation(session, where);
  return session.text.report.open(name);
}

Status closeReportFile(Session& session, const Here& where) {
  recordLocation(session, where);
  return session.text.report.close();
}

Status readConsoleInteger(Session& session, std::int32_t* target, const Here& where) {
  recordLocation(session, where);
  return session.text.input.readInteger(target);
}

Status writeRecord(Session& session, Destination to, Text text, const RecordItem& item,
                   const Here& where) {
  recordLocation(session, where);
  RecordWriter& out = session.text.to(to);
  QUERN_RETURN_IF_ERROR(out.beginRecord());
  QUERN_RETURN_IF_ERROR(out.putText(text));
  if (const BitWord* word = std::get_if<BitWord>(&item)) {
    QUERN_RETURN_IF_ERROR(out.putFlagWord(*word));
  } else if (const std::int32_t* value = std::get_if<std::int32_t>(&item)) {
    QUERN_RETURN_IF_ERROR(out.putInteger(*value));
  }
  return out.endRecord();
}

}  // namespace quern
