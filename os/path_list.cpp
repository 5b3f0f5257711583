#include "os/path_list.h"

#include <utility>

namespace quern {

std::vector<std::string> splitPathList(std::string_view value, char separator, PathQuotes quotes) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false;
  for (const char c : value) {
    if (quotes == PathQuotes::Group && c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      if (!entry.empty()) entries.push_back(std::move(entry));
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  if (!entry.empty()) entries.push_back(std::move(entry));
  return entries;
}

std::string folderOf(std::string_view path, char separator) {
  const std::size_t last = path.rfind(separator);
  if (last == std::string_view::npos) return {};
  return std::string(path.substr(0, last == 0 ? 1 : last));
}

}  // namespace quern
