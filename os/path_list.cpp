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

}  // namespace quern
