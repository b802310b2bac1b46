/*
 * Makes, moves and removes folders through POSIX calls, and turns relative folder texts into
 * absolute ones by way of the working folder.
 */
#include "folders.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

NewFolder createNewFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return NewFolder::created;
  return errno == EEXIST ? NewFolder::taken : NewFolder::failed;
}

bool moveFileReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool moveCanTakeAway(const std::string&) {
  return true;
}

namespace {

// Returning 0 keeps the walk going, so one entry that cannot be removed does not stop the rest.
int removeEntry(const char* path, const struct stat*, int kind, struct FTW*) {
  if (kind == FTW_DP)
    rmdir(path);
  else
    unlink(path);
  return 0;
}

}  // namespace

void removeFolderTree(const std::string& path) {
  // FTW_DEPTH visits a folder after its contents, since rmdir needs it empty; FTW_PHYS reports
  // links as themselves instead of following them.
  nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void removeEmptyFolder(const std::string& path) {
  rmdir(path.c_str());
}

std::string workingFolder() {
  std::string working(256, '\0');
  // ERANGE means the buffer is too small: 256 bytes become 512, then 1024, until the path fits.
  while (getcwd(&working[0], working.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    working.resize(working.size() * 2);
  }
  working.resize(std::strlen(working.c_str()));
  return working;
}

std::string absoluteFolderText(const std::string& folderText) {
  // A backslash separates folders here too: "\data" starts at the root, as
  // the empty text does ("\5339\5339*.mem").
  if (folderText.empty() || folderText[0] == '/' || folderText[0] == '\\') return folderText;
  const std::string working = workingFolder();
  // With no working folder to build on, the text stays relative.
  if (working.empty()) return folderText;
  return working + "/" + folderText;
}
