#include "source_pattern.h"

#include <cstdio>

#include "console.h"
#include "file_search.h"
#include "files.h"
#include "messages.h"

void expandSourcePattern(const std::string& pattern, bool fixedBounds, DemGroupReader& reader,
                         std::vector<SourceMatch>* matches) {
  std::vector<FoundEntry> found;
  if (!findEntries(pattern, &found)) return;
  const std::string folder = folderPartOf(pattern);
  for (const FoundEntry& entry : found) {
    SourceMatch match;
    match.path = folder + entry.name;
    // A file that the ANSI code page cannot name is out of reach, and
    // skipping it would report the run as a success without it.
    if (!entry.reachableByName && !entry.isFolder)
      failWith(msg::kCantOpenFile + shownInMessage(match.path) + "\n");
    std::FILE* source = openRegularFileForReading(match.path);
    if (!source) {
      // Left out, a file that may not be read would be a hole in the scenery
      // of a run that reports success.
      if (!entry.isFolder && isUnreadableFile(match.path))
        failWith(msg::kCantOpenFile + shownInMessage(match.path) + "\n");
      continue;
    }
    // Only a few hundred bytes at each end are read here (a GSI file's head
    // in blocks of the reader's own): a stream buffer would cost an
    // allocation and a block read at each end.
    std::setvbuf(source, nullptr, _IONBF, 0);
    match.foundName = entry.name;
    match.fixedBounds = fixedBounds;
    if (!identifyFile(source, &match.identity)) {
      std::fclose(source);
      failWith(msg::kCantOpenFile + shownInMessage(match.path) + "\n");
    }
    match.kind = sourceKindOfFile(source, match.path);
    // The same GSI file named twice counts once: its head is known already.
    bool known = false;
    for (const SourceMatch& earlier : *matches)
      known = known || (earlier.kind != SourceKind::kMem && earlier.identity == match.identity);
    std::string message;
    if (!known && match.kind == SourceKind::kGml &&
        !reader.readGmlHead(source, match.path, &match.head, &message))
      failWith(message);
    if (!known && match.kind == SourceKind::kZip &&
        !reader.readZipHead(source, match.path, &match.head, &message))
      failWith(message);
    std::fclose(source);
    matches->push_back(std::move(match));
  }
}
