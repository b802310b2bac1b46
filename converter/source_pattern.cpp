#include "source_pattern.h"

#include <cstdio>
#include <vector>

#include "ansi_text.h"
#include "console.h"
#include "file_search.h"
#include "files.h"
#include "messages.h"

std::string tileNameFor(const std::string& foundName) {
  size_t dot = findLastCharacter(foundName, ".");
  return (dot == std::string::npos ? foundName : foundName.substr(0, dot)) + ".raw";
}

void expandSourcePattern(ResampleControlFile& controlFile, const std::string& pattern,
                         int& sourceCount, ConversionRun& run) {
  std::vector<FoundEntry> found;
  if (!findEntries(pattern, &found)) return;
  const std::string folder = folderPartOf(pattern);
  for (const FoundEntry& entry : found) {
    const std::string sourcePath = folder + entry.name;
    // A file that the ANSI code page cannot name is out of reach, and
    // skipping it would report the run as a success without it.
    if (!entry.reachableByName && !entry.isFolder)
      failWith(msg::kCantOpenFile + shownInMessage(sourcePath) + "\n");
    std::FILE* source = openRegularFileForReading(sourcePath);
    if (!source) continue;
    const std::string tileName = tileNameFor(entry.name);
    // The control file names the tile on one line, inside double quotes; a
    // POSIX file name may hold a CR, a line feed or a quote, which would
    // break it. A tile that would replace the source itself or the file list
    // being read would destroy it before it is read.
    if (tileName.find_first_of("\r\n\"") != std::string::npos || isSameFile(tileName, source) ||
        (run.fileList && isSameFile(tileName, run.fileList)))
      failWith(msg::kCantOpenFile + shownInMessage(tileName) + "\n");
    std::FILE* tile = createOutputFile(tileName, false);
    if (!tile) failWith(msg::kCantOpenFile + shownInMessage(tileName) + "\n");
    // Both are read and written in large blocks of the converter's own: a
    // stream buffer would only cost an allocation and a size query per
    // source, and split the tile's one write in two.
    std::setvbuf(source, nullptr, _IONBF, 0);
    std::setvbuf(tile, nullptr, _IONBF, 0);
    convertSource(run, sourceCount + 1, controlFile, source, tile, tileName, sourcePath);
    ++sourceCount;
    std::fclose(source);
    if (std::fclose(tile) != 0) failWith(msg::kCantWriteFile + shownInMessage(tileName) + "\n");
  }
}
