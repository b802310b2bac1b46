#include "source_pattern.h"

#include <algorithm>
#include <new>

#include "converter_messages.h"
#include "gsi/dem_names.h"
#include "platform/file_search.h"
#include "work/ordered_work.h"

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

void findSourceCandidates(const std::string& pattern, bool fixedBounds, SourceFolders& folders,
                          std::vector<SourceCandidate>* candidates) {
  const std::string name = lastComponentOf(pattern);
  const bool hasWildcards = name.find_first_of("*?") != std::string::npos;
  std::vector<FoundEntry> found;
  if (!folders.listings.findEntries(pattern, &found)) {
    // A pattern without wildcards names one file: it is opened even where its
    // folder may be searched but not listed (mode 711, a home folder on a
    // shared machine).
    if (hasWildcards || name.empty()) return;
    found.push_back(FoundEntry{name, false, true});
  }
  const std::string folder = folderPartOf(pattern);
  auto working = folders.inWorkingFolder.find(folder);
  if (working == folders.inWorkingFolder.end())
    working = folders.inWorkingFolder.emplace(folder, isInWorkingFolder(pattern)).first;
  for (const FoundEntry& entry : found) {
    SourceCandidate candidate;
    candidate.path = folder + entry.name;
    candidate.foundName = entry.name;
    candidate.fixedBounds = fixedBounds;
    candidate.inWorkingFolder = working->second;
    candidate.byWildcard = hasWildcards;
    candidate.isFolder = entry.isFolder;
    candidate.reachableByName = entry.reachableByName;
    candidates->push_back(std::move(candidate));
  }
}

namespace {

// What a look at one candidate found.
struct LookedAt {
  // kOutOfMemory carries no message: making one takes memory too.
  enum Result { kPassedOver, kMatch, kRefused, kOutOfMemory };
  Result result = kPassedOver;
  RunError refusal;
  SourceMatch match;
  ScopedFile file;
  bool headRead = false;  // a GSI source's; its fault is told only if no match named it before
  DemFault headFault;
};

void lookAt(const SourceCandidate& candidate, const FileIdentity* controlFile,
            DemPieceReader& reader, LookedAt* looked) {
  // A file that the ANSI code page cannot name is out of reach, and
  // skipping it would report the run as a success without it.
  if (!candidate.reachableByName && !candidate.isFolder) {
    looked->result = LookedAt::kRefused;
    looked->refusal = RunError::naming(msg::kCantOpenFile, candidate.path);
    return;
  }
  // Only a few hundred bytes at each end are read here, and a GSI file's
  // head in blocks of the reader's own.
  OpenedFile opened;
  ScopedFile source = openSourceFile(candidate.path, &opened);
  if (!source) {
    // Left out, a file that may not be read would be a hole in the scenery
    // of a run that reports success.
    if (!candidate.isFolder && isUnreadableFile(candidate.path)) {
      looked->result = LookedAt::kRefused;
      looked->refusal = RunError::naming(msg::kCantOpenFile, candidate.path);
    }
    return;
  }
  if (candidate.byWildcard && controlFile && opened.identity == *controlFile) return;
  SourceMatch& match = looked->match;
  match.path = candidate.path;
  match.foundName = candidate.foundName;
  match.fixedBounds = candidate.fixedBounds;
  match.inWorkingFolder = candidate.inWorkingFolder;
  match.identity = opened.identity;
  match.length = opened.length;
  match.kind = sourceKindOfFile(source.get(), opened.length, match.path);
  if (match.kind != SourceKind::kMem) {
    // Windows moves the handle's position with reads at an offset.
    std::rewind(source.get());
    looked->headRead = readDemHead(reader, source.get(), match.kind == SourceKind::kZip, match.path,
                                   &match.head, &looked->headFault);
    if (!looked->headRead) match.head = DemSourceHead();
  }
  looked->result = LookedAt::kMatch;
  looked->file = std::move(source);
}

}  // namespace

SourceFileBudget sourceFileBudget(uint64_t openFiles, int jobs) {
  // The standard streams, "dm50.inf", the "-f" list, a tile or GeoTIFF being
  // written, a folder being listed, and what the C library and a sanitizer
  // open of their own.
  constexpr uint64_t kRunsOwnFiles = 16;
  const uint64_t available = openFiles > kRunsOwnFiles ? openFiles - kRunsOwnFiles : 0;
  SourceFileBudget budget;
  // A conversion thread's unit, the units waiting in the window (the
  // threads and two more) and the source being consumed.
  const uint64_t spareForThreads = available > 3 ? available - 3 : 1;
  budget.threads = static_cast<int>(std::clamp<uint64_t>(
      static_cast<uint64_t>(std::max(jobs, 1)), 1, std::min<uint64_t>(spareForThreads, 4096)));
  const uint64_t converting = static_cast<uint64_t>(budget.threads) + 3;
  budget.looking = static_cast<size_t>(
      std::clamp<uint64_t>(available / 2, 1, 8 * static_cast<uint64_t>(budget.threads)));
  const uint64_t inFlight = std::max<uint64_t>(budget.looking, converting);
  budget.held = static_cast<size_t>(
      available > inFlight ? std::min<uint64_t>(available - inFlight, kMostSourcesHeld) : 0);
  return budget;
}

RunError lookAtSources(const std::vector<SourceCandidate>& candidates,
                       const FileIdentity* controlFile, const SourceFileBudget& budget,
                       std::vector<SourceMatch>* matches, std::vector<ScopedFile>* files) {
  const int threads = budget.threads;
  std::vector<LookedAt> looked(candidates.size());
  // A reader for each thread that can have a candidate to look at.
  std::vector<DemPieceReader> readers(
      std::max<size_t>(1, std::min(static_cast<size_t>(std::max(threads, 1)), candidates.size())));
  RunError refusal;
  auto decode = [&](size_t item, int worker) {
    try {
      lookAt(candidates[item], controlFile, readers[static_cast<size_t>(worker)], &looked[item]);
    } catch (const std::bad_alloc&) {
      looked[item].result = LookedAt::kOutOfMemory;
    }
    return true;
  };
  size_t outOfMemoryAt = candidates.size();
  // In the candidates' order, as one thread would have looked at them.
  auto consume = [&](size_t item) {
    LookedAt& l = looked[item];
    if (l.result == LookedAt::kOutOfMemory) {
      outOfMemoryAt = item;
      return false;
    }
    if (l.result == LookedAt::kRefused) {
      refusal = l.refusal;
      return false;
    }
    if (l.result == LookedAt::kPassedOver) return true;
    // A file named before has its head known already, and its head is not
    // kept twice.
    if (isGsiFileNamedBefore(*matches, matches->size(), l.match)) {
      l.match.head = DemSourceHead();
    } else if (l.match.kind != SourceKind::kMem && !l.headRead) {
      refusal = RunError::of(l.headFault);
      return false;
    }
    matches->push_back(std::move(l.match));
    files->push_back(files->size() < budget.held ? std::move(l.file) : ScopedFile());
    l.file = ScopedFile();
    return true;
  };
  // A look holds little beside each file open: a window of many, as many
  // as the files the process may open leave room for.
  const size_t window = std::min(8 * readers.size(), budget.looking);
  runOrderedWork(candidates.size(), static_cast<int>(readers.size()), window, decode, consume);
  if (outOfMemoryAt < candidates.size())
    return RunError::naming(msg::kNotEnoughMemory, candidates[outOfMemoryAt].path);
  return refusal;
}
