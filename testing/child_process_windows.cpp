#include <windows.h>

#include <string>

#include "os/os.h"
#include "testing/child_process.h"

namespace quern::testing_process {

bool othersCanRun() {
  return true;
}

struct ChildProcess::Pipes {
  HANDLE process = nullptr;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
};

namespace {

std::wstring widened(const std::string& utf8) {
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

void closeIfOpen(HANDLE* handle) {
  if (*handle != nullptr) ::CloseHandle(*handle);
  *handle = nullptr;
}

}  // namespace

// Windows has no strace: no call of the probe can be delayed.
std::vector<std::string> delayingWrapper(std::string_view /*injection*/) {
  return {};
}

bool delayRequired() {
  return false;  // wine runs no strace of its own
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& wrapper)
    : pipes_(std::make_unique<Pipes>()) {
  if (!wrapper.empty()) return;
  // The probe is built beside the tests.
  const std::wstring program = widened(systemOs().programDirectory() + "\\os_probe.exe");
  // The tests' arguments hold no quotes: quoting each is enough.
  std::wstring commandLine = L"\"" + program + L"\"";
  for (const std::string& argument : arguments)
    commandLine += L" \"" + widened(argument) + L"\"";

  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = nullptr;
  HANDLE childOutput = nullptr;
  if (::CreatePipe(&childInput, &pipes_->input, &inherited, 0) == 0) return;
  if (::CreatePipe(&pipes_->output, &childOutput, &inherited, 0) == 0) {
    closeIfOpen(&childInput);
    closeIfOpen(&pipes_->input);
    return;
  }
  // The child inherits only its own ends.
  ::SetHandleInformation(pipes_->input, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(pipes_->output, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &started) != 0) {
    pipes_->process = started.hProcess;
    ::CloseHandle(started.hThread);
  }
  closeIfOpen(&childInput);
  closeIfOpen(&childOutput);
}

ChildProcess::~ChildProcess() {
  endInput();
  (void)wait();
  closeIfOpen(&pipes_->output);
}

bool ChildProcess::started() const {
  return pipes_->process != nullptr;
}

// Nothing delays a Windows program's calls here.
bool ChildProcess::delayBegun() {
  return false;
}

std::size_t ChildProcess::writeSome(std::string_view bytes) {
  DWORD wrote = 0;
  if (pipes_->input == nullptr ||
      ::WriteFile(pipes_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ==
          0) {
    return 0;
  }
  return wrote;
}

void ChildProcess::endInput() {
  closeIfOpen(&pipes_->input);
}

std::size_t ChildProcess::readSome(char* into, std::size_t size) {
  DWORD got = 0;
  if (pipes_->output == nullptr ||
      ::ReadFile(pipes_->output, into, static_cast<DWORD>(size), &got, nullptr) == 0) {
    return 0;
  }
  return got;
}

int ChildProcess::wait() {
  if (pipes_->process == nullptr) return -1;
  DWORD status = 0;
  const bool ended = ::WaitForSingleObject(pipes_->process, INFINITE) == WAIT_OBJECT_0 &&
                     ::GetExitCodeProcess(pipes_->process, &status) != 0;
  closeIfOpen(&pipes_->process);
  return ended ? static_cast<int>(status) : -1;
}

}  // namespace quern::testing_process
