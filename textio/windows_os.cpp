// The operating system on Windows: the only file that speaks to it. Names are UTF-8 inside the
// program and wide characters at the system's door.
#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <string_view>

#include <windows.h>

#include "textio/os.h"

namespace quern {
namespace {

// Names planted again and again at the report's name give up after this many tries.
constexpr int kCreateAttempts = 16;
// What one ReadFile or WriteFile call may move.
constexpr std::size_t kMaxTransfer = 1U << 30U;

// The one place where a Windows error code becomes one of the program's kinds of failure.
OsError kindOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return OsError::None;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OsError::InUse;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return OsError::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return OsError::Refused;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return OsError::NoRoom;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return OsError::Broken;
    default:
      return OsError::Other;
  }
}

OsResult failed(DWORD error, std::size_t count = 0) {
  return {count, kindOf(error), static_cast<int>(error)};
}

OsResult failedAs(OsError kind) {
  return {0, kind, 0};
}

bool usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

HANDLE handleOf(Stream stream) {
  return ::GetStdHandle(stream == Stream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

HANDLE handleOf(FileHandle file) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the token is the handle, made by this file
  return reinterpret_cast<HANDLE>(file.token());
}

FileHandle tokenOf(HANDLE handle) {
  return FileHandle(reinterpret_cast<std::intptr_t>(handle));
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
  return failed(error);
}

OsResult writeAll(HANDLE handle, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (::WriteFile(handle, bytes.data() + done, transferSize(bytes.size() - done), &wrote,
                    nullptr) == 0) {
      return failed(::GetLastError(), done);
    }
    if (wrote == 0) return {done, OsError::Other, 0};
    done += wrote;
  }
  return {done};
}

void closeQuietly(HANDLE handle) {
  if (usable(handle)) (void)::CloseHandle(handle);
}

// Opens the name itself, never what a symbolic link or junction there points to, held for
// exclusive use: no other program may open or delete it while we hold it.
HANDLE openHeld(const std::wstring& name, DWORD disposition) {
  return ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::wstring_view lastComponent(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// Whether the open handle is a file on a disk, not a directory or a device; fills *info.
bool diskFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return ::GetFileType(handle) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(handle, info) != 0 &&
         (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Whether the name leads to the open file by itself, and (onlyName) no other name leads to it:
// a plain file on a disk, not a symbolic link or junction, which Windows marks as reparse
// points. A link the system does not mark (wine's view of a POSIX link) still shows in the
// file's own name.
bool nameLeadsTo(HANDLE handle, std::wstring_view name, bool onlyName) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!diskFile(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (onlyName && info.nNumberOfLinks != 1)) {
    return false;
  }
  std::wstring finalPath(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return true;  // a file system that cannot tell: the attributes decide
    if (length < finalPath.size()) {
      finalPath.resize(length);
      break;
    }
    finalPath.assign(length, L'\0');
  }
  const std::wstring_view own = lastComponent(finalPath);
  const std::wstring_view asked = lastComponent(name);
  return ::CompareStringOrdinal(own.data(), static_cast<int>(own.size()), asked.data(),
                                static_cast<int>(asked.size()), TRUE) == CSTR_EQUAL;
}

// Deletes an open file when the handle closes. (The immediate, POSIX-style deletion of newer
// Windows is not used: wine's server fails under several at once.)
void deleteOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO atClose{};
  atClose.DeleteFile = TRUE;
  (void)::SetFileInformationByHandle(file, FileDispositionInfo, &atClose, sizeof atClose);
}

// Deletes the file at the name through a handle of its own, so that what is deleted is what was
// checked: never a link, a junction or a directory (137), and never a file another program has
// open (160). Opened without sharing, the file is gone when the handle closes, and the name is
// free for a new one. A deletion the system refuses is ignored: the open that follows tells why.
OsResult clearName(const std::wstring& name) {
  const HANDLE existing =
      ::CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (!usable(existing)) {
    const DWORD error = ::GetLastError();
    if (kindOf(error) == OsError::InUse) return failed(error);
    return {};  // nothing there, or nothing this user may delete
  }
  if (!nameLeadsTo(existing, name, /*onlyName=*/false)) {
    closeQuietly(existing);
    return failedAs(OsError::Refused);
  }
  deleteOpenFile(existing);
  closeQuietly(existing);
  return {};
}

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
    return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == ERROR_SUCCESS;
  }

  bool isInteractive(Stream stream) override {
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(stream), &mode) != 0;
  }

  // Deletes the file at the name, then creates the file anew without sharing. A file another
  // program holds is neither deleted nor opened; a link, a junction or a directory at the name
  // is left alone.
  OsResult createHeldFile(const char* name, FileHandle* file) override {
    std::wstring wide;
    if (!widened(name, &wide)) return failedAs(OsError::Refused);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      if (const OsResult cleared = clearName(wide); !cleared.ok()) return cleared;
      const HANDLE created = openHeld(wide, CREATE_NEW);
      if (usable(created)) {
        *file = tokenOf(created);
        return {};
      }
      const DWORD createError = ::GetLastError();
      if (createError != ERROR_FILE_EXISTS && createError != ERROR_ALREADY_EXISTS) {
        return failed(createError);
      }
      const HANDLE kept = openHeld(wide, OPEN_EXISTING);
      if (!usable(kept)) {
        const DWORD openError = ::GetLastError();
        if (openError == ERROR_FILE_NOT_FOUND) continue;  // gone meanwhile: create it anew
        return failed(openError);
      }
      // The file could not be deleted: it is used, emptied before the first record, only if no
      // other name leads to it.
      if (!nameLeadsTo(kept, wide, /*onlyName=*/true)) {
        closeQuietly(kept);
        return failedAs(OsError::Refused);
      }
      *file = tokenOf(kept);
      return {};
    }
    return failedAs(OsError::Refused);
  }

  OsResult seek(FileHandle file, std::int64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (::SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN) == 0) {
      return failed(::GetLastError());
    }
    return {};
  }

  OsResult writeFile(FileHandle file, std::span<const char> bytes) override {
    return writeAll(handleOf(file), bytes);
  }

  OsResult truncate(FileHandle file) override {
    if (const OsResult moved = seek(file, 0); !moved.ok()) return moved;
    if (::SetEndOfFile(handleOf(file)) == 0) return failed(::GetLastError());
    return {};
  }

  OsResult close(FileHandle file) override {
    if (::CloseHandle(handleOf(file)) == 0) return failed(::GetLastError());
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
    const HANDLE opened =
        ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!usable(opened)) {
      const DWORD error = ::GetLastError();
      // A file another program holds cannot be read now: as good as one we may not read.
      if (kindOf(error) == OsError::InUse) return {0, OsError::Refused, static_cast<int>(error)};
      return failed(error);
    }
    if (BY_HANDLE_FILE_INFORMATION info{}; !diskFile(opened, &info)) {
      closeQuietly(opened);
      return failedAs(OsError::Other);
    }
    *file = tokenOf(opened);
    return {};
  }

  OsResult readFile(FileHandle file, std::span<char> into) override {
    return readSome(handleOf(file), into);
  }

  // The value in UTF-8, kept here until the same name is asked for again.
  const char* environment(const char* name) override {
    std::wstring wideName;
    if (!widened(name, &wideName)) return nullptr;
    std::wstring value(1, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
      if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
        value.clear();
        break;
      }
      if (length < value.size()) {
        value.resize(length);
        break;
      }
      value.assign(length, L'\0');  // the size asked for includes the terminator
    }
    std::string& kept = values_[name];
    kept = narrowed(value);
    return kept.c_str();
  }

  char pathListSeparator() const override { return ';'; }
  char directorySeparator() const override { return '\\'; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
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
