#pragma once

// Whole-file reads and writes for tests that look at what a run left on disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quern::testing_files {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace quern::testing_files
