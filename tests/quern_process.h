#pragma once

// Runs the built quern as a person or a script would: in a directory of its own, with standard
// input from a file, standard output into a pipe, and the environment the test gives it.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/file_helpers.h"

namespace quern::e2e {

enum class Output { Pipe, DevFull, PipeWithoutReader, Closed };

struct Launch {
  std::string typed;  // standard input's content
  bool stdinClosed = false;
  Output output = Output::Pipe;
  bool fileSizeLimitZero = false;
  // No error-text file is found unless a test puts one on PATH or in the directory.
  std::string path = "/nonexistent-quern-dir";
  std::vector<std::string> arguments;
};

struct Outcome {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string output;
};

Outcome runQuernIn(const std::filesystem::path& dir, const Launch& launch);

// A fresh directory, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

using testing_files::readFile;
using testing_files::writeFile;

}  // namespace quern::e2e
