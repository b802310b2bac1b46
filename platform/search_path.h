// POSIX's search path (PATH, folders separated by ':') as a program started
// in another folder must see it to find what it would find in the working
// folder. Windows, whose command interpreter looks in the current folder
// first, puts the working folder ahead of its PATH instead.
#ifndef PLATFORM_SEARCH_PATH_H_
#define PLATFORM_SEARCH_PATH_H_

#include <string>

// `path` with each relative entry, the empty one ("the current folder")
// among them, prefixed with `workingFolder`.
std::string searchPathFrom(const std::string& path, const std::string& workingFolder);

#endif  // PLATFORM_SEARCH_PATH_H_
