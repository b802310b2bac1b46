#include "file_search.h"

#include <windows.h>

#include "ansi_text.h"

std::string folderPartOf(const std::string& pattern) {
  size_t sep = findLastCharacter(pattern, "\\/:");
  if (sep == std::string::npos) return std::string();
  return pattern.substr(0, sep + 1);
}

bool findEntries(const std::string& pattern, std::vector<FoundEntry>* found) {
  found->clear();
  if (pattern.empty()) return false;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    found->push_back(FoundEntry{
        data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return true;
}
