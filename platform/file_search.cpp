/*
 * Compares folders by identity, not spelling, so "./a.raw" counts; a folder that cannot be
 * identified does not.
 */
#include "file_search.h"

#include "files.h"

bool isInWorkingFolder(const std::string& path) {
  const std::string folder = folderPartOf(path);
  if (folder.empty()) return true;
  FileIdentity named, working;
  return identifyPath(folder, &named) && identifyPath(".", &working) && named == working;
}
