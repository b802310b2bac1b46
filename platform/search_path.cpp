/*
 * Rebuilds the path entry by entry, keeping the number of entries and their order.
 */
#include "search_path.h"

std::string searchPathFrom(const std::string& path, const std::string& workingFolder) {
  std::string anchored;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(':', start);
    const std::string entry = path.substr(start, end == std::string::npos ? end : end - start);
    if (start > 0) anchored += ':';
    if (entry.empty())
      anchored += workingFolder;
    else if (entry[0] == '/')
      anchored += entry;
    else
      anchored += workingFolder + "/" + entry;
    // Tested only after the entry is added, so that an empty path or a final ':' still yields its
    // empty last entry.
    if (end == std::string::npos) return anchored;
    start = end + 1;
  }
}
