#include "files.h"

#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "wildcard.h"

std::FILE* openRegularFileForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

bool seekFile(std::FILE* file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool fileLength(std::FILE* file, uint64_t* length) {
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  __int64 end = _ftelli64(file);
  if (end < 0) return false;
  *length = static_cast<uint64_t>(end);
  return true;
}

std::FILE* createOutputFile(const std::string& name, bool text) {
  return std::fopen(name.c_str(), text ? "w" : "wb");
}

namespace {

bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, info);
}

}  // namespace

bool isSameFile(const std::string& path, std::FILE* open) {
  HANDLE named = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION a, b;
  bool same = identify(named, &a) &&
              identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open))), &b) &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
              a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return same;
}

// Not the interpreter's "del *.raw": it matches short 8.3 names as well, and
// so would delete a user's "notes.rawdata" (NOTES~1.RAW) with the tiles. The
// search has the same habit, so each long name is checked again.
void removeRawTiles() {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("*.raw", &data);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> tiles;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        matchesWildcard("*.raw", data.cFileName))
      tiles.push_back(data.cFileName);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  for (const std::string& tile : tiles) DeleteFileA(tile.c_str());
}
