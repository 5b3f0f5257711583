#include "os/path_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quern {
namespace {

struct PathCase {
  const char* value;
  char separator;
  PathQuotes quotes;
  std::vector<std::string> entries;
};

const PathCase kPaths[] = {
    {"/usr/bin:/bin", ':', PathQuotes::Ordinary, {"/usr/bin", "/bin"}},
    {"::/a::/b:", ':', PathQuotes::Ordinary, {"/a", "/b"}},
    {"", ':', PathQuotes::Ordinary, {}},
    {"/odd\"dir\":/b", ':', PathQuotes::Ordinary, {"/odd\"dir\"", "/b"}},
    {"C:\\a;\"C:\\Program Files\\Quern\";D:\\b",
     ';',
     PathQuotes::Group,
     {"C:\\a", "C:\\Program Files\\Quern", "D:\\b"}},
    {"\"C:\\with;semicolon\";C:\\b", ';', PathQuotes::Group, {"C:\\with;semicolon", "C:\\b"}},
    {"C:\\half\"quoted\"part;;\"\";C:\\b", ';', PathQuotes::Group, {"C:\\halfquotedpart", "C:\\b"}},
    {"\"C:\\never closed;C:\\b", ';', PathQuotes::Group, {"C:\\never closed;C:\\b"}},
};

TEST(SplitPathList, EntriesInOrderWithoutEmptyOnes) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(splitPathList(c.value, c.separator, c.quotes), c.entries);
  }
}

TEST(FolderOf, TheRootIsAFolderAndNoSeparatorIsNone) {
  // The root must not read as "cannot tell", which leaves the program's own folder unsearched.
  const struct {
    const char* path;
    char separator;
    const char* folder;
  } kFolders[] = {
      {"/usr/bin/quern", '/', "/usr/bin"},
      {"/quern", '/', "/"},
      {"quern", '/', ""},
      {"C:\\Quern\\quern.exe", '\\', "C:\\Quern"},
  };
  for (const auto& c : kFolders) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderOf(c.path, c.separator), c.folder);
  }
}

}  // namespace
}  // namespace quern
