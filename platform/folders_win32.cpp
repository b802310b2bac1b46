#include "folders.h"

#include <windows.h>

#include <vector>

#include "wide_names_win32.h"

NewFolder createNewFolder(const std::string& path) {
  if (CreateDirectoryW(fileSystemPath(path).c_str(), nullptr)) return NewFolder::created;
  return GetLastError() == ERROR_ALREADY_EXISTS ? NewFolder::taken : NewFolder::failed;
}

bool moveFileReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(fileSystemPath(from).c_str(), fileSystemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

bool moveCanTakeAway(const std::string& path) {
  const std::wstring wide = fileSystemPath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  // A link is moved as the link, so it is the link that is opened.
  HANDLE file = CreateFileW(
      wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

namespace {

void removeWideTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    std::vector<WIN32_FIND_DATAW> entries;
    do {
      if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
        entries.push_back(data);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    for (const WIN32_FIND_DATAW& entry : entries) {
      const std::wstring path = folder + L"\\" + entry.cFileName;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A junction or a folder link goes as the link, its target stays.
        if (!link) removeWideTree(path);
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    }
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

void removeFolderTree(const std::string& path) {
  removeWideTree(fileSystemPath(path));
}

void removeEmptyFolder(const std::string& path) {
  RemoveDirectoryW(fileSystemPath(path).c_str());
}

std::string workingFolder() {
  std::string working;
  if (!narrowed(fullPathOf(L".").c_str(), &working)) return std::string();
  return working;
}

std::string absoluteFolderText(const std::string& folderText) {
  // "\data", "\\server\share" and the empty text (the root of the current
  // drive) name the same folder from every folder of the drive.
  if (folderText.empty() || folderText[0] == '\\' || folderText[0] == '/') return folderText;
  std::string absolute;
  const std::wstring full = fullPathOf(widened(folderText));
  if (!full.empty() && narrowed(full.c_str(), &absolute)) return absolute;
  // A working folder that the code page cannot spell: the data folder as
  // seen from a folder inside the working folder.
  return "..\\" + folderText;
}
