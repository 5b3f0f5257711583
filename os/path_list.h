#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quern {

// The entries of a search path such as PATH, in order, empty ones left out. Where quotes group,
// a double quote is dropped and a separator between two of them belongs to the entry, as a
// Windows command search reads PATH; elsewhere a quote is an ordinary character.
enum class PathQuotes { Ordinary, Group };
std::vector<std::string> splitPathList(std::string_view value, char separator, PathQuotes quotes);

// The folder that holds the file a full path names: the path before its last separator, and the
// separator alone for a file at the root; empty when the path has no separator.
std::string folderOf(std::string_view path, char separator);

}  // namespace quern
