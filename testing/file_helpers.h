#pragma once

// Whole-file reads and writes, and a directory of a test's own, for tests that look at what a
// run left on disk.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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

// A fresh directory where the system keeps temporary files, removed with all it holds when the
// object goes.
class ScratchDir {
 public:
  ScratchDir() {
    namespace fs = std::filesystem;
    static unsigned made = 0;
    // Test programs run side by side: each draws its own names.
    static const unsigned drawn = std::random_device{}();
    const auto base = fs::temp_directory_path();
    for (;;) {
      path_ = base / ("quern-test-" + std::to_string(drawn) + "-" + std::to_string(++made));
      std::error_code exists;
      if (fs::create_directory(path_, exists)) return;
      if (exists) std::abort();
    }
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quern::testing_files
