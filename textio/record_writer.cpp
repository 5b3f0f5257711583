#include "textio/record_writer.h"

#include <array>

namespace quern {
namespace {

constexpr int kIntegerColumns = 12;
constexpr std::size_t kFlagWordColumns = 2 * static_cast<std::size_t>(kWordFlags);

}  // namespace

Status RecordWriter::remember(Status status) {
  if (!status.ok()) failed_ = true;
  return status;
}

Status RecordWriter::beginRecord() {
  failed_ = false;
  columns_ = 0;
  ++records_;
  return remember(startLine());
}

Status RecordWriter::place(std::string_view item) {
  const int width = static_cast<int>(item.size());
  if (columns_ >= minToEnd_ && columns_ + width > kRecordColumns) {
    if (Status s = remember(finishLine()); !s.ok()) return s;
    columns_ = 0;
    ++records_;
    if (Status s = remember(startLine()); !s.ok()) return s;
  }
  if (Status s = remember(append(item)); !s.ok()) return s;
  columns_ += width;
  return Status();
}

Status RecordWriter::putText(Text text) {
  return place(text.chars());
}

Status RecordWriter::putFlagWord(const BitWord& word) {
  std::array<char, kFlagWordColumns> items{};
  std::size_t at = 0;
  for (int position = 1; position <= kWordFlags; ++position) {
    items[at++] = ' ';
    items[at++] = word(position) ? 'T' : 'F';
  }
  const std::string_view all(items.data(), items.size());
  // When the whole word fits the open record no flag can start a new one, so the 32 items go
  // in as one piece; otherwise they are placed one by one and may split between two flags.
  if (columns_ + static_cast<int>(all.size()) <= kRecordColumns) return place(all);
  for (std::size_t at = 0; at < all.size(); at += 2) {
    if (Status s = place(all.substr(at, 2)); !s.ok()) return s;
  }
  return Status();
}

Status RecordWriter::putInteger(std::int32_t value) {
  std::array<char, kIntegerColumns> field;
  field.fill(' ');
  // The magnitude in 64 bits, so that -2147483648 has its ten digits.
  std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
  int at = kIntegerColumns;
  do {
    field[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) field[--at] = '-';
  return place(std::string_view(field.data(), field.size()));
}

Status RecordWriter::endRecord() {
  if (failed_) return Status();
  return remember(finishLine());
}

}  // namespace quern
