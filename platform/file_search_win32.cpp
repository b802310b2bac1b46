#include "file_search.h"

#include <windows.h>

#include "ansi_text.h"
#include "file_names.h"
#include "wide_names_win32.h"

std::string folderPartOf(const std::string& pattern) {
  size_t sep = findLastCharacter(pattern, "\\/:");
  if (sep == std::string::npos) return std::string();
  return pattern.substr(0, sep + 1);
}

bool findEntries(const std::string& pattern, std::vector<FoundEntry>* found) {
  found->clear();
  // A search for a device's name ("d\\CON.mem") finds the device under its
  // bare name ("CON"), which is no entry of the folder.
  if (pattern.empty() || namesDevice(pattern)) return false;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(fileSystemPath(pattern).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    FoundEntry entry;
    entry.reachableByName = narrowed(data.cFileName, &entry.name);
    entry.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found->push_back(entry);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return true;
}

// FindFirstFileW matches short 8.3 names as well as long ones: a listing
// matched here would find other files than the search does.
struct FolderListings::Folders {};

FolderListings::FolderListings() = default;
// Defined where Folders is complete, as unique_ptr's deleter needs; folders_ stays null here.
FolderListings::~FolderListings() = default;

bool FolderListings::findEntries(const std::string& pattern, std::vector<FoundEntry>* found) {
  // Without the leading :: this would call itself without end.
  return ::findEntries(pattern, found);
}
