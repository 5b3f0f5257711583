// The operating system on Windows: the only file that speaks to it. Its steps and names follow
// posix_os.cpp beside it, so that the two can be read side by side. Names are UTF-8 inside the
// program and wide characters at the system's door.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include "os/os.h"
#include "os/path_list.h"
#include "os/replacing_open.h"

namespace quern {
namespace {

using replacing::Deleted;
using replacing::Deletion;

// What a failed call was doing: one native code means different things to different calls.
enum class Call {
  Open,      // opening the report's name
  OpenRead,  // opening a file to read it
  Transfer,  // reading, writing, positioning, cutting, closing, deleting
};

// What one ReadFile or WriteFile call may move.
constexpr std::size_t kMaxTransfer = 1U << 30U;

// The one place where a Windows error code becomes one of the program's kinds of failure.
OsError kindOf(DWORD error, Call call) {
  switch (error) {
    case ERROR_SUCCESS:
      return OsError::None;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      // A file another program holds cannot be read now: as good as one we may not read.
      return call == Call::OpenRead ? OsError::Refused : OsError::InUse;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:  // no file can have that name
      return OsError::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_DIR_NOT_EMPTY:
      return OsError::Refused;
    default:
      return OsError::Other;
  }
}

OsResult failed(DWORD error, Call call, std::size_t count = 0) {
  return {count, kindOf(error, call)};
}

OsResult failedAs(OsError kind) {
  return {0, kind};
}

bool usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// An open handle, owned: closed when it goes, unless given up to the program's FileHandle.
class Owned {
 public:
  Owned() = default;
  explicit Owned(HANDLE handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      closeQuietly();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { closeQuietly(); }

  bool open() const { return usable(handle_); }
  HANDLE get() const { return handle_; }
  HANDLE giveUp() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  // A failed close changes nothing for a file the program no longer uses.
  void closeQuietly() {
    if (usable(handle_)) (void)::CloseHandle(handle_);
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A handle, or the error of the call that gave none, asked at once.
struct OpenedNow {
  Owned handle;
  DWORD error = ERROR_SUCCESS;
};

OpenedNow openedNow(HANDLE handle) {
  if (usable(handle)) return {Owned(handle), ERROR_SUCCESS};
  return {Owned(), ::GetLastError()};
}

HANDLE handleOf(Stream stream) {
  return ::GetStdHandle(stream == Stream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

HANDLE handleOf(const FileHandle& file) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the token is the handle, made by this file
  return reinterpret_cast<HANDLE>(file.token());
}

FileHandle fileOf(Owned handle) {
  return FileHandle(systemOs(), reinterpret_cast<std::intptr_t>(handle.giveUp()));
}

// The name in the system's wide characters; false for bytes that are not UTF-8.
bool widened(const char* name, std::wstring* wide) {
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (length <= 0) return false;
  wide->assign(static_cast<std::size_t>(length), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide->data(), length) !=
      length) {
    return false;
  }
  wide->pop_back();  // the terminator the count included
  return true;
}

std::string narrowed(const std::wstring& wide) {
  const int wideLength = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  (void)::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr,
                              nullptr);
  return utf8;
}

DWORD transferSize(std::size_t bytes) {
  return static_cast<DWORD>(std::min(bytes, kMaxTransfer));
}

OsResult readSome(HANDLE handle, std::span<char> into) {
  DWORD got = 0;
  if (::ReadFile(handle, into.data(), transferSize(into.size()), &got, nullptr) != 0) return {got};
  const DWORD error = ::GetLastError();
  // A pipe whose writer has gone, and a file read past its end, have simply ended.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {};
  return failed(error, Call::Transfer);
}

OsResult writeAll(HANDLE handle, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (::WriteFile(handle, bytes.data() + done, transferSize(bytes.size() - done), &wrote,
                    nullptr) == 0) {
      return failed(::GetLastError(), Call::Transfer, done);
    }
    if (wrote == 0) return {done, OsError::Other};
    done += wrote;
  }
  return {done};
}

OsResult seekTo(HANDLE handle, std::int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  if (::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) == 0) {
    return failed(::GetLastError(), Call::Transfer);
  }
  return {};
}

// Opens the name itself without sharing, never what a symbolic link or junction there leads
// to: while the handle is open no other program may open or delete what it opened.
OpenedNow openName(const std::wstring& name, DWORD access, DWORD disposition) {
  return openedNow(::CreateFileW(
      name.c_str(), access, 0, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

BY_HANDLE_FILE_INFORMATION infoOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0) info.dwFileAttributes = 0;
  return info;
}

// Windows marks symbolic links and junctions as reparse points; a handle opened on one with
// FILE_FLAG_OPEN_REPARSE_POINT is the link itself.
bool isLink(HANDLE handle) {
  return (infoOf(handle).dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether the open handle is a file on a disk, not a directory, a device or a link.
bool diskFile(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
  constexpr DWORD kNotAFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  return ::GetFileType(handle) == FILE_TYPE_DISK && (info.dwFileAttributes & kNotAFile) == 0;
}

// Under wine, a file of Linux's /proc, which the kernel makes as it is read: a read may wait, or
// take what it reads from the system's own reader (/proc/kmsg). wine shows it as an empty file
// on a virtual disk, which no file a Windows program reads the error texts from is.
bool madeAsRead(HANDLE handle) {
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(handle, &size) == 0 || size.QuadPart != 0) return false;
  IO_STATUS_BLOCK status{};
  FILE_FS_DEVICE_INFORMATION device{};
  return ::NtQueryVolumeInformationFile(handle, &status, &device, sizeof device,
                                        FileFsDeviceInformation) >= 0 &&
         device.DeviceType == FILE_DEVICE_VIRTUAL_DISK;
}

// Where an open handle or folder is on its volume, as the system names it once every link on
// the way is followed; empty when the system cannot tell.
std::wstring finalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.assign(length, L'\0');
  }
}

// Where the name leads once every link on the way to its folder is followed, the name's own last
// part left as it is, and the folder's volume; empty when the system cannot tell.
std::wstring finalPathOfName(const std::wstring& name, DWORD* volume) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    wchar_t* last = nullptr;
    const DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), &last);
    if (length == 0 || last == nullptr) return {};
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.assign(length, L'\0');
  }
  const std::size_t slash = full.find_last_of(L'\\');
  if (slash == std::wstring::npos) return {};
  std::wstring folderName = full.substr(0, slash + 1);  // a drive's root keeps its backslash
  const Owned folder(::CreateFileW(folderName.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.open()) return {};
  std::wstring path = finalPathOf(folder.get());
  *volume = infoOf(folder.get()).dwVolumeSerialNumber;
  if (path.empty()) return {};
  if (path.back() != L'\\') path += L'\\';
  return path + full.substr(slash + 1);
}

// The calls the replacing open is made of, as replacing_open.h describes them.
struct Calls {
  using Handle = Owned;
  using Name = std::wstring;
  using Opened = replacing::Opened<Owned>;

  static Opened createNew(const std::wstring& name) {
    OpenedNow created = openName(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (!created.handle.open()) {
      return Opened(
          failed(created.error, Call::Open),
          /*taken=*/created.error == ERROR_FILE_EXISTS || created.error == ERROR_ALREADY_EXISTS);
    }
    return Opened(std::move(created.handle));
  }

  // To delete and write, else to delete, else to write. Opened without sharing, what was found
  // at the name is held from that moment: another program's open without sharing meets this one
  // (InUse), and nothing else holds a file on Windows.
  static Opened holdWhatIsThere(const std::wstring& name) {
    constexpr DWORD kWrite = GENERIC_READ | GENERIC_WRITE;
    DWORD error = ERROR_ACCESS_DENIED;
    for (const DWORD access :
         {DWORD{DELETE | kWrite}, DWORD{DELETE | FILE_READ_ATTRIBUTES}, kWrite}) {
      OpenedNow opened = openName(name, access, OPEN_EXISTING);
      if (opened.handle.open()) {
        return Opened(std::move(opened.handle), /*mayWrite=*/(access & GENERIC_WRITE) != 0);
      }
      error = opened.error;
      if (error != ERROR_ACCESS_DENIED) break;
    }
    return Opened(failed(error, Call::Open));
  }

  // Opened without sharing, a file this run created or kept has been held since it was opened.
  static OsResult holdExclusive(const Owned& /*handle*/) { return {}; }

  // The whole path is compared as Windows compares names, so a link the system does not mark
  // (wine's view of a POSIX link) is seen through.
  static bool nameLeadsTo(const Owned& handle, const std::wstring& name, bool onlyName) {
    const BY_HANDLE_FILE_INFORMATION info = infoOf(handle.get());
    if (onlyName && (!diskFile(handle.get(), info) || info.nNumberOfLinks != 1)) return false;
    DWORD volume = 0;
    const std::wstring atName = finalPathOfName(name, &volume);
    const std::wstring own = finalPathOf(handle.get());
    if (atName.empty() || own.empty() || volume != info.dwVolumeSerialNumber) return false;
    return ::CompareStringOrdinal(own.data(), static_cast<int>(own.size()), atName.data(),
                                  static_cast<int>(atName.size()), TRUE) == CSTR_EQUAL;
  }

  static bool isDirectory(const Owned& handle) {
    return (infoOf(handle.get()).dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !isLink(handle.get());
  }

  // Asked of the handle that holds the file, never of the name: the file goes when the handle
  // closes, and no other program can rename or delete it meanwhile (invariant 2). (The
  // immediate, POSIX-style deletion of newer Windows is not used: wine's server fails under
  // several at once.)
  static Deleted deleteName(const Owned& handle, const std::wstring& /*name*/) {
    FILE_DISPOSITION_INFO atClose{};
    atClose.DeleteFile = TRUE;
    if (::SetFileInformationByHandle(handle.get(), FileDispositionInfo, &atClose, sizeof atClose) ==
        0) {
      return {Deletion::Failed, failed(::GetLastError(), Call::Transfer)};
    }
    return {};
  }

  static FileHandle fileOf(Owned handle) { return quern::fileOf(std::move(handle)); }
};

class WindowsOs final : public Os {
 public:
  OsResult read(Stream from, std::span<char> into) override {
    return readSome(handleOf(from), into);
  }

  OsResult write(Stream to, std::span<const char> bytes) override {
    return writeAll(handleOf(to), bytes);
  }

  bool isOpen(Stream stream) override {
    const HANDLE handle = handleOf(stream);
    if (!usable(handle)) return false;
    ::SetLastError(ERROR_SUCCESS);
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN) return ::GetLastError() == ERROR_SUCCESS;
    if (type != FILE_TYPE_DISK || stream != Stream::Input) return true;
    // wine hands a program started with its input closed a handle that looks like a file but
    // cannot be read; a read of no bytes tells, and leaves a real file as it was.
    char none = 0;
    DWORD moved = 0;
    return ::ReadFile(handle, &none, 0, &moved, nullptr) != 0;
  }

  bool isInteractive(Stream stream) override {
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(stream), &mode) != 0;
  }

  OsResult createHeldFile(const char* name, FileHandle* file) override {
    std::wstring wide;
    if (!widened(name, &wide)) return failedAs(OsError::Refused);
    return replacing::createHeldFile<Calls>(wide, file);
  }

  OsResult seek(const FileHandle& file, std::int64_t offset) override {
    return seekTo(handleOf(file), offset);
  }

  OsResult writeFile(const FileHandle& file, std::span<const char> bytes) override {
    return writeAll(handleOf(file), bytes);
  }

  OsResult truncate(const FileHandle& file) override {
    if (const OsResult moved = seekTo(handleOf(file), 0); !moved.ok()) return moved;
    if (::SetEndOfFile(handleOf(file)) == 0) return failed(::GetLastError(), Call::Transfer);
    return {};
  }

  OsResult close(FileHandle file) override {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the token is the handle, made by this file
    if (::CloseHandle(reinterpret_cast<HANDLE>(takeToken(file))) == 0) {
      return failed(::GetLastError(), Call::Transfer);
    }
    return {};
  }

  // Looks before it opens, so a directory or a device at the name is never opened, and
  // confirms afterwards that what it opened is a file on a disk.
  OsResult openRegularFile(const char* name, FileHandle* file) override {
    std::wstring wide;
    if (!widened(name, &wide)) return failedAs(OsError::NotFound);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      return failedAs(OsError::NotFound);
    }
    OpenedNow opened =
        openedNow(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.handle.open()) return failed(opened.error, Call::OpenRead);
    if (!diskFile(opened.handle.get(), infoOf(opened.handle.get()))) {
      return failedAs(OsError::Other);
    }
    if (madeAsRead(opened.handle.get())) return failedAs(OsError::NotFound);
    *file = fileOf(std::move(opened.handle));
    return {};
  }

  OsResult readFile(const FileHandle& file, std::span<char> into) override {
    return readSome(handleOf(file), into);
  }

  std::vector<std::string> pathDirectories() override {
    std::wstring value(1, L'\0');
    for (;;) {
      const DWORD length =
          ::GetEnvironmentVariableW(L"PATH", value.data(), static_cast<DWORD>(value.size()));
      if (length == 0) return {};
      if (length < value.size()) {
        value.resize(length);
        break;
      }
      value.assign(length, L'\0');  // the size asked for includes the terminator
    }
    return splitPathList(narrowed(value), ';', PathQuotes::Group);
  }

  std::string programDirectory() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      path.assign(path.size() * 2, L'\0');  // cut short: ask again with more room
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return narrowed(path.substr(0, slash));
  }

  char directorySeparator() const override { return '\\'; }
};
}  // namespace

Os& systemOs() {
  static WindowsOs os;
  return os;
}

void prepareProcess() {
  // A failure is the program's to report: the system shows no dialog box of its own.
  (void)::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

}  // namespace quern
