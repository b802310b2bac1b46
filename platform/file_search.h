// The wildcard search of a folder: the one service both programs need from
// the file system. On Windows it is FindFirstFileW and its companions, reached
// with the ANSI path turned wide (any length); on other systems a listing of
// the folder filtered by matchesWildcard().
#ifndef PLATFORM_FILE_SEARCH_H_
#define PLATFORM_FILE_SEARCH_H_

#include <memory>
#include <string>
#include <vector>

struct FoundEntry {
  std::string name;  // the last component alone, in the ANSI code page on Windows
  bool isFolder;
  // False on Windows when the ANSI code page cannot spell the name (Ω under
  // code page 1252): `name` then holds "?" in place of such characters, and
  // no path built from it reaches the entry.
  bool reachableByName = true;
};

// Lists the entries of the pattern's folder whose names match the pattern's
// last component, in the order the system gives them. Returns false, with
// `found` empty, when the search cannot start or nothing matches (a missing
// folder, an empty pattern).
bool findEntries(const std::string& pattern, std::vector<FoundEntry>* found);

// The same search, for many patterns in a few folders (a list of sources, a
// line for each file): on POSIX each folder is listed once, when a pattern
// first asks for it, and the later patterns are matched against that
// listing. A listing kept is what was on disk then, so one object serves a
// span in which the program writes nothing to the folders it lists; on
// Windows each pattern is a search of its own.
class FolderListings {
 public:
  FolderListings();
  ~FolderListings();
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  bool findEntries(const std::string& pattern, std::vector<FoundEntry>* found);

 private:
  struct Folders;
  std::unique_ptr<Folders> folders_;
};

// The pattern's folder part, ready to have a found name appended: everything
// up to and including the last folder separator ("\" or "/"; on Windows also
// the ":" of a bare drive such as "D:*.mem"), never the second byte of a
// double-byte character. Empty when there is none. On POSIX the backslashes of
// the folder part become "/".
std::string folderPartOf(const std::string& pattern);

// Whether a path names a file of the working folder: its folder part is
// none, or reaches the working folder.
bool isInWorkingFolder(const std::string& path);

#endif  // PLATFORM_FILE_SEARCH_H_
