#include "file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>

#include "ansi_text.h"
#include "wildcard.h"

namespace {

size_t lastSeparator(const std::string& pattern) {
  return findLastCharacter(pattern, "\\/");
}

// An entry as its folder's listing gives it. The listing tells of most
// entries that they are no folder (d_type: a file, a pipe, a device); a
// folder, a link, or an entry of a file system that does not say is looked
// up by its name, once, when a pattern first matches it: a folder whose
// entries may be listed but not reached (mode 444) gives no kind to its
// subfolders, and they count as no folders.
struct ListedEntry {
  std::string name;
  enum Kind : unsigned char { kUnknown, kFolder, kOther } kind;
};

struct Listing {
  bool listed = false;  // false when the folder could not be opened
  std::vector<ListedEntry> entries;
};

Listing listFolder(const std::string& folder) {
  Listing listing;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return listing;
  listing.listed = true;
  while (dirent* entry = readdir(dir)) {
    ListedEntry listed{entry->d_name, ListedEntry::kUnknown};
    if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
      listed.kind = ListedEntry::kOther;
    listing.entries.push_back(std::move(listed));
  }
  closedir(dir);
  return listing;
}

// The entries of `listing` (the pattern's folder's) that match the
// pattern's last component, in the listing's order.
bool matchListing(const std::string& pattern, Listing& listing, std::vector<FoundEntry>* found) {
  found->clear();
  size_t sep = lastSeparator(pattern);
  std::string lastComponent = sep == std::string::npos ? pattern : pattern.substr(sep + 1);
  if (lastComponent.empty() || !listing.listed) return false;
  const std::string folder = folderPartOf(pattern);
  for (ListedEntry& entry : listing.entries) {
    if (!matchesWildcard(lastComponent, entry.name)) continue;
    if (entry.kind == ListedEntry::kUnknown) {
      struct stat info;
      const bool isFolder =
          stat((folder + entry.name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      entry.kind = isFolder ? ListedEntry::kFolder : ListedEntry::kOther;
    }
    found->push_back(FoundEntry{entry.name, entry.kind == ListedEntry::kFolder, true});
  }
  return !found->empty();
}

// A pattern with nothing after its last separator lists nothing.
bool hasLastComponent(const std::string& pattern) {
  size_t sep = lastSeparator(pattern);
  return sep == std::string::npos ? !pattern.empty() : sep + 1 < pattern.size();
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
  if (!hasLastComponent(pattern)) return false;
  Listing listing = listFolder(folderPartOf(pattern));
  return matchListing(pattern, listing, found);
}

struct FolderListings::Folders {
  std::map<std::string, Listing> byFolder;  // by the folder part of the patterns
};

FolderListings::FolderListings() : folders_(new Folders) {}
FolderListings::~FolderListings() = default;

bool FolderListings::findEntries(const std::string& pattern, std::vector<FoundEntry>* found) {
  found->clear();
  if (!hasLastComponent(pattern)) return false;
  const std::string folder = folderPartOf(pattern);
  auto known = folders_->byFolder.find(folder);
  if (known == folders_->byFolder.end())
    known = folders_->byFolder.emplace(folder, listFolder(folder)).first;
  return matchListing(pattern, known->second, found);
}
