#include "run/error_texts.h"

#include <algorithm>
#include <vector>

namespace quern {
namespace {

bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The slot of a key in the texts, or where the phrase goes; null for an unknown key.
std::string* slotOf(ErrorTexts& texts, std::string_view key) {
  if (key == "column") return &texts.column;
  if (key == "line") return &texts.line;
  if (key == "file") return &texts.file;
  for (std::size_t i = 0; i < kErrorTable.size(); ++i) {
    if (kErrorTable[i].key == key) return &texts.texts[i];
  }
  return nullptr;
}

ErrorTexts unusable() {
  ErrorTexts texts;
  texts.found = ErrorTexts::Found::Unusable;
  return texts;
}

}  // namespace

std::string_view ErrorTexts::textOf(ErrorNumber number) const {
  const ErrorFacts* facts = factsOf(number);
  if (facts == nullptr) return {};
  return texts[static_cast<std::size_t>(facts - kErrorTable.data())];
}

ErrorTexts parseErrorTexts(std::string_view content) {
  if (content.size() > kMaxErrorTextBytes) return unusable();
  ErrorTexts texts;
  constexpr std::size_t kKeys = kErrorTable.size() + 3;
  std::vector<std::string_view> seen;
  bool first = true;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    // A file saved by a Windows editor ends its lines with CR LF.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!printable(line)) return unusable();
    if (first) {
      if (line != kErrorTextTag) return unusable();
      first = false;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return unusable();
    const std::string_view key = line.substr(0, equals);
    std::string* slot = slotOf(texts, key);
    if (slot == nullptr || std::find(seen.begin(), seen.end(), key) != seen.end()) {
      return unusable();
    }
    seen.push_back(key);
    *slot = line.substr(equals + 1);
  }
  if (first || seen.size() != kKeys) return unusable();
  texts.found = ErrorTexts::Found::Usable;
  return texts;
}

namespace {

// Reads an open regular file whole; unusable when it is larger than the bound, missing when it
// may not be read now (a read would wait), so that the search goes on.
ErrorTexts readCandidate(Os& os, const FileHandle& file) {
  std::string content(kMaxErrorTextBytes + 1, '\0');
  std::size_t used = 0;
  while (used < content.size()) {
    const OsResult got =
        os.readFile(file, std::span<char>(content.data() + used, content.size() - used));
    if (got.error == OsError::Refused) return {};
    if (!got.ok()) return unusable();
    if (got.count == 0) break;
    used += got.count;
  }
  content.resize(used);
  return parseErrorTexts(content);
}

}  // namespace

ErrorTexts findErrorTexts(Os& os) {
  const std::string name(kErrorTextFileName);
  const char separator = os.directorySeparator();
  std::vector<std::string> candidates{name};
  // A name too long for the system is one where nothing is found: the layer says so.
  const auto addIn = [&](const std::string& dir) { candidates.push_back(dir + separator + name); };
  for (const std::string& dir : os.pathDirectories())
    addIn(dir);
  // Then beside the program, and where an installation keeps its data: ../share/quern.
  if (const std::string own = os.programDirectory(); !own.empty()) {
    addIn(own);
    addIn(own + separator + ".." + separator + "share" + separator + "quern");
  }
  for (const std::string& candidate : candidates) {
    FileHandle file;
    const OsResult opened = os.openRegularFile(candidate.c_str(), &file);
    // Nothing regular there, or nothing this user may read: go on as a command search does.
    if (opened.error == OsError::NotFound || opened.error == OsError::Refused) continue;
    if (!opened.ok()) return unusable();
    ErrorTexts texts = readCandidate(os, file);
    if (texts.found == ErrorTexts::Found::Missing) continue;
    return texts;
  }
  return {};
}

}  // namespace quern
