#include "source_pattern.h"

#include "converter_messages.h"
#include "dem_source.h"
#include "file_search.h"

SourceKind sourceKindOf(std::string_view head, std::string_view tail, std::string_view name) {
  auto begins = [](std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
  };
  if (head.empty())
    return hasZipExtension(name)   ? SourceKind::kZip
           : hasXmlExtension(name) ? SourceKind::kGml
                                   : SourceKind::kMem;
  if (begins(head, "PK")) return SourceKind::kZip;
  if (begins(head, "\xff\xfe") || begins(head, "\xfe\xff")) return SourceKind::kGml;
  if (begins(head, "\xef\xbb\xbf")) head.remove_prefix(3);
  const size_t markup = head.find_first_not_of(" \t\r\n");
  if (markup != std::string_view::npos && head[markup] == '<') return SourceKind::kGml;
  if (begins(tail, "PK\x05\x06")) return SourceKind::kZip;
  return SourceKind::kMem;
}

SourceKind sourceKindOfFile(std::FILE* source, uint64_t length, const std::string& path) {
  char head[kSourceHeadSize], tail[kSourceTailSize];
  const size_t headSize = readFileAt(source, 0, head, sizeof head);
  size_t tailSize = 0;
  if (length >= sizeof tail) tailSize = readFileAt(source, length - sizeof tail, tail, sizeof tail);
  return sourceKindOf(std::string_view(head, headSize), std::string_view(tail, tailSize), path);
}

bool isGsiFileNamedBefore(const std::vector<SourceMatch>& matches, size_t count,
                          const SourceMatch& match) {
  if (match.kind == SourceKind::kMem) return false;
  for (size_t i = 0; i < count; ++i)
    if (matches[i].kind != SourceKind::kMem && matches[i].identity == match.identity) return true;
  return false;
}

namespace {

// Neither "*" nor "?" is ever the second byte of a double-byte character.
std::string lastComponentOf(const std::string& pattern) {
  return pattern.substr(folderPartOf(pattern).size());
}

}  // namespace

bool isInWorkingFolder(const std::string& path) {
  const std::string folder = folderPartOf(path);
  if (folder.empty()) return true;
  FileIdentity named, working;
  return identifyPath(folder, &named) && identifyPath(".", &working) && named == working;
}

RunError expandSourcePattern(const std::string& pattern, bool fixedBounds,
                             const FileIdentity* controlFile, DemPieceReader& reader,
                             SourceFolders& folders, std::vector<SourceMatch>* matches,
                             std::vector<ScopedFile>* files) {
  const std::string name = lastComponentOf(pattern);
  const bool hasWildcards = name.find_first_of("*?") != std::string::npos;
  std::vector<FoundEntry> found;
  if (!folders.listings.findEntries(pattern, &found)) {
    // A pattern without wildcards names one file: it is opened even where its
    // folder may be searched but not listed (mode 711, a home folder on a
    // shared machine).
    if (hasWildcards || name.empty()) return RunError();
    found.push_back(FoundEntry{name, false, true});
  }
  const std::string folder = folderPartOf(pattern);
  auto working = folders.inWorkingFolder.find(folder);
  if (working == folders.inWorkingFolder.end())
    working = folders.inWorkingFolder.emplace(folder, isInWorkingFolder(pattern)).first;
  const bool inWorkingFolder = working->second;
  for (const FoundEntry& entry : found) {
    SourceMatch match;
    match.path = folder + entry.name;
    // A file that the ANSI code page cannot name is out of reach, and
    // skipping it would report the run as a success without it.
    if (!entry.reachableByName && !entry.isFolder)
      return RunError::naming(msg::kCantOpenFile, match.path);
    // Only a few hundred bytes at each end are read here, and a GSI file's
    // head in blocks of the reader's own.
    OpenedFile opened;
    ScopedFile source = openSourceFile(match.path, &opened);
    if (!source) {
      // Left out, a file that may not be read would be a hole in the scenery
      // of a run that reports success.
      if (!entry.isFolder && isUnreadableFile(match.path))
        return RunError::naming(msg::kCantOpenFile, match.path);
      continue;
    }
    match.foundName = entry.name;
    match.fixedBounds = fixedBounds;
    match.inWorkingFolder = inWorkingFolder;
    match.identity = opened.identity;
    if (hasWildcards && controlFile && match.identity == *controlFile) continue;
    match.kind = sourceKindOfFile(source.get(), opened.length, match.path);
    // A file named before has its head known already.
    if (match.kind != SourceKind::kMem && !isGsiFileNamedBefore(*matches, matches->size(), match)) {
      // Windows moves the handle's position with reads at an offset.
      std::rewind(source.get());
      DemFault fault;
      if (!readDemHead(reader, source.get(), match.kind == SourceKind::kZip, match.path,
                       &match.head, &fault))
        return RunError::of(fault);
    }
    matches->push_back(std::move(match));
    files->push_back(files->size() < kMostSourcesHeld ? std::move(source) : ScopedFile());
  }
  return RunError();
}
