#include "file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "ansi_text.h"
#include "wildcard.h"

namespace {

size_t lastSeparator(const std::string& pattern) {
  return findLastCharacter(pattern, "\\/");
}

}  // namespace

std::string folderPartOf(const std::string& pattern) {
  size_t sep = lastSeparator(pattern);
  if (sep == std::string::npos) return std::string();
  std::string folder = pattern.substr(0, sep + 1);
  for (char& c : folder)
    if (c == '\\') c = '/';
  return folder;
}

bool findEntries(const std::string& pattern, std::vector<FoundEntry>* found) {
  found->clear();
  size_t sep = lastSeparator(pattern);
  std::string lastComponent = sep == std::string::npos ? pattern : pattern.substr(sep + 1);
  if (lastComponent.empty()) return false;
  std::string folder = folderPartOf(pattern);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!matchesWildcard(lastComponent, name)) continue;
    struct stat info;
    bool isFolder = stat((folder + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    found->push_back(FoundEntry{name, isFolder, true});
  }
  closedir(dir);
  return !found->empty();
}
