#include "tests/quern_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace quern::e2e {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "quern-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, ignored);
  fs::remove_all(path_, ignored);
}

Outcome runQuernIn(const fs::path& dir, const Launch& launch) {
  // The typed input lives outside the run's directory, so the directory holds only what
  // quern makes.
  ScratchDir inputDir;
  const fs::path typed = inputDir.path() / "typed";
  writeFile(typed, launch.typed);

  int out[2];
  if (pipe(out) != 0) std::abort();
  if (launch.output == Output::PipeWithoutReader) close(out[0]);

  std::vector<std::string> args{"quern"};
  args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string pathVariable = "PATH=" + launch.path;
  char* envp[] = {pathVariable.data(), nullptr};

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (launch.stdinClosed) {
      close(0);
    } else {
      const int in = open(typed.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(121);
      close(in);
    }
    if (launch.output == Output::Closed) {
      close(1);
    } else if (launch.output == Output::DevFull) {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0) _exit(122);
      close(full);
    } else if (dup2(out[1], 1) < 0) {
      _exit(123);
    }
    if (launch.output != Output::PipeWithoutReader) close(out[0]);
    close(out[1]);
    if (launch.fileSizeLimitZero) {
      const rlimit none{0, 0};
      if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(124);
    }
    execve(QUERN_BINARY, argv.data(), envp);
    _exit(127);
  }

  close(out[1]);
  Outcome outcome;
  if (launch.output != Output::PipeWithoutReader) {
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace quern::e2e
