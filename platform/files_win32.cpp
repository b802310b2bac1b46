#include "files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "interruption.h"
#include "wide_names_win32.h"

std::FILE* openRegularFileForReading(const std::string& path, OpenedFile* opened) {
  std::FILE* file = _wfopen(fileSystemPath(path).c_str(), L"rb");
  if (!file) return nullptr;
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0 || info.st_size < 0 ||
      (opened && !identifyFile(file, &opened->identity))) {
    std::fclose(file);
    return nullptr;
  }
  if (opened) opened->length = static_cast<uint64_t>(info.st_size);
  return file;
}

// A file held open without sharing still shows its attributes: they are read
// without opening its data.
bool isUnreadableFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(fileSystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A name that has gone, or that no file can bear ("?" for a character
    // the code page cannot spell), gives another error.
    DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
  }
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::FILE* openTextFileForReading(const std::string& path) {
  return _wfopen(fileSystemPath(path).c_str(), L"r");
}

size_t readFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return 0;
  size_t done = 0;
  while (done < size) {
    // A read with an offset of its own: on a handle opened for synchronous
    // reads it moves the handle's position, which no reader here relies on.
    OVERLAPPED at = {};
    const uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, static_cast<char*>(buffer) + done, want, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

bool seekFile(std::FILE* file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool fileLength(std::FILE* file, uint64_t* length) {
  struct _stati64 info;
  if (_fstati64(_fileno(file), &info) != 0 || info.st_size < 0) return false;
  *length = static_cast<uint64_t>(info.st_size);
  return true;
}

// The name is replaced: a hard link of that name keeps the file it leads to
// as it was. A file that cannot be deleted (held open, read-only) is never
// written through either: CREATE_NEW then fails.
std::FILE* createOutputFile(const std::string& name, bool text) {
  const std::wstring wide = fileSystemPath(name);
  DeleteFileW(wide.c_str());
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | (text ? _O_TEXT : _O_BINARY));
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, text ? "w" : "wb");
  if (!file) _close(fd);
  return file;
}

// The bytes go to a new file of this process's own beside the name first,
// which takes the name only when whole: an interrupted or killed run never
// leaves a tile cut short under its name. A file of that name that cannot be
// replaced (held open, read-only) is never written through.
OutputWrite writeOutputFile(const std::string& name, const void* data, size_t size) {
  std::string temporary;
  std::FILE* file = nullptr;
  for (int n = 0; n < 100 && !file; ++n) {
    temporary = temporaryNameFor(name, n);
    bool taken = false;
    file = createNewFile(temporary, &taken);
    if (!file && !taken) break;
  }
  if (!file) return OutputWrite::kNotCreated;
  HeldTemporary held(temporary);
  // One write from the caller's own block: a stream buffer would only cost
  // an allocation and split the write in two.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const bool written = std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  OutputWrite outcome = OutputWrite::kNotWritten;
  if (written && closed)
    outcome = replaceFile(temporary, name) ? OutputWrite::kWritten : OutputWrite::kNotCreated;
  if (outcome != OutputWrite::kWritten) removeFile(temporary);
  return outcome;
}

// Shared for deletion alone: the console's control handler removes the file
// while it is being written, which takes effect when the process ends and
// the handle with it.
std::FILE* createNewFile(const std::string& path, bool* taken) {
  const std::wstring wide = fileSystemPath(path);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return nullptr;
  }
  *taken = false;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    DeleteFileW(wide.c_str());
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) {
    _close(fd);
    DeleteFileW(wide.c_str());
  }
  return file;
}

uint64_t openFileLimit() {
  const int streams = _getmaxstdio();
  return streams > 0 ? static_cast<uint64_t>(streams) : 512;
}

bool replaceFile(const std::string& from, const std::string& to) {
  return MoveFileExW(fileSystemPath(from).c_str(), fileSystemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

void removeFile(const std::string& path) {
  DeleteFileW(fileSystemPath(path).c_str());
}

namespace {

bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, info);
}

// `extension` is ASCII.
bool endsIn(const std::wstring& name, const std::string& extension) {
  if (name.size() < extension.size()) return false;
  const wchar_t* end = name.c_str() + name.size() - extension.size();
  for (size_t i = 0; i < extension.size(); ++i) {
    wchar_t c = end[i], e = static_cast<unsigned char>(extension[i]);
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (e >= L'A' && e <= L'Z') e = static_cast<wchar_t>(e - L'A' + L'a');
    if (c != e) return false;
  }
  return true;
}

}  // namespace

// Neither byte is ever the second byte of a double-byte character.
std::string storedFileName(const std::string& name) {
  // A "\\?\" path reaches the file system as it stands.
  if (name.rfind("\\\\?\\", 0) == 0) return name;
  size_t end = name.find_last_not_of(". ");
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

namespace {

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity identity;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return identity;
}

}  // namespace

bool identifyFile(std::FILE* open, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open))), &info)) return false;
  *identity = identityOf(info);
  return true;
}

bool identifyPath(const std::string& path, FileIdentity* identity) {
  HANDLE named = CreateFileW(fileSystemPath(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = identify(named, &info);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  if (known) *identity = identityOf(info);
  return known;
}

// Not the interpreter's "del *.raw": it matches short 8.3 names as well, and
// so would delete a user's "notes.rawdata" (NOTES~1.RAW) with the tiles. The
// search has the same habit, so each long name is checked again. Wide names
// throughout: an "A" search spells Ω.raw as "?.raw" under code page 1252, a
// name that reaches no file.
void removeFilesEndingIn(const std::string& extension) {
  WIN32_FIND_DATAW data;
  const std::wstring pattern = L"*" + std::wstring(extension.begin(), extension.end());
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> tiles;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        endsIn(data.cFileName, extension))
      tiles.push_back(data.cFileName);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  for (const std::wstring& tile : tiles) DeleteFileW(tile.c_str());
}
