#include "textio/record_writer.h"

#include <array>
#include <charconv>

namespace quern {
namespace {

constexpr int kIntegerColumns = 12;
constexpr std::size_t kFlagWordColumns = 2 * static_cast<std::size_t>(kWordFlags);

}  // namespace

Status RecordWriter::beginRecord() {
  columns_ = 0;
  ++records_;
  return startLine();
}

Status RecordWriter::place(std::string_view item) {
  const int width = static_cast<int>(item.size());
  if (columns_ >= minToEnd_ && columns_ + width > kRecordColumns) {
    QUERN_RETURN_IF_ERROR(finishLine());
    columns_ = 0;
    ++records_;
    QUERN_RETURN_IF_ERROR(startLine());
  }
  QUERN_RETURN_IF_ERROR(append(item));
  columns_ += width;
  return Status();
}

Status RecordWriter::putText(Text text) {
  return place(text.chars());
}

Status RecordWriter::putFlagWord(const BitWord& word) {
  std::array<char, kFlagWordColumns> items{};
  for (int position = 1; position <= kWordFlags; ++position) {
    const auto at = 2 * static_cast<std::size_t>(position - 1);
    items[at] = ' ';
    items[at + 1] = word(position) ? 'T' : 'F';
  }
  const std::string_view all(items.data(), items.size());
  // When the whole word fits the open record no flag can start a new one, so the 32 items go
  // in as one piece; otherwise they are placed one by one and may split between two flags.
  if (columns_ + static_cast<int>(all.size()) <= kRecordColumns) return place(all);
  for (std::size_t flag = 0; flag < all.size(); flag += 2) {
    QUERN_RETURN_IF_ERROR(place(all.substr(flag, 2)));
  }
  return Status();
}

Status RecordWriter::putInteger(std::int32_t value) {
  std::array<char, kIntegerColumns> field{};
  // The widest value, -2147483648, takes 11 columns, so the digits always fit.
  const auto digits = std::to_chars(field.data(), field.data() + field.size(), value);
  const auto width = static_cast<std::size_t>(digits.ptr - field.data());
  std::array<char, kIntegerColumns> item{};
  item.fill(' ');
  std::copy(field.data(), digits.ptr, item.end() - static_cast<std::ptrdiff_t>(width));
  return place(std::string_view(item.data(), item.size()));
}

Status RecordWriter::endRecord() {
  return finishLine();
}

}  // namespace quern
