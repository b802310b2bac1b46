// Expanding one source pattern (a file-list line or a source argument) into
// the matches that the run will convert, each with what its bytes say it is.
#ifndef CONVERTER_SOURCE_PATTERN_H_
#define CONVERTER_SOURCE_PATTERN_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gsi/dem_head.h"
#include "gsi/dem_piece.h"
#include "platform/file_names.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "run_error.h"

enum class SourceKind { kMem, kGml, kZip };

// How many of a source's first and last bytes sourceKindOf looks at.
inline constexpr size_t kSourceHeadSize = 256;
inline constexpr size_t kSourceTailSize = 22;  // a zip's end record without comment

// The reader for a source whose first bytes are `head` and last bytes `tail`
// (each all of a shorter file). A zip begins with "PK" (a member, or the end
// record of an empty zip), or has bytes in front of it (a self-extracting
// archive) and ends with its end record; GML begins with "<", after white
// space and after a UTF-8 byte-order mark, or with a UTF-16 byte-order mark
// (which the GML reader refuses with its reason); a ".mem" file begins with
// its mesh code. An empty file says nothing: its name's ending, ".zip" or
// ".xml" in any case, picks the reader that tells the user why.
SourceKind sourceKindOf(std::string_view head, std::string_view tail, std::string_view name);

// What the first and last bytes of an open source of `length` bytes say it
// is, read at their offsets: the stream's position is left to the readers
// that use it. `path` is the source's, for an empty file.
SourceKind sourceKindOfFile(std::FILE* source, uint64_t length, const std::string& path);

// How many sources a run keeps open from their look to their read, at most.
inline constexpr size_t kMostSourcesHeld = 256;

// The run's share of the files the process may have open (`openFiles`, its
// limit: RLIMIT_NOFILE, the 512 streams of Windows' C library), sized so
// that no open of a source fails for want of a descriptor at any -j: the
// sources held from their look to their read, the candidates the look has
// open at once, and the threads that read (each conversion thread has a
// unit's source open, and the run its own files beside them).
struct SourceFileBudget {
  size_t held = kMostSourcesHeld;
  size_t looking = 1;
  int threads = 1;
};
SourceFileBudget sourceFileBudget(uint64_t openFiles, int jobs);

// One match of a source pattern, as its first bytes (and, for a GSI
// source, its head) tell.
struct SourceMatch {
  std::string path;  // the pattern's folder part and the found name
  std::string foundName;
  SourceKind kind = SourceKind::kMem;
  FileIdentity identity;
  bool fixedBounds = false;  // "--" stood before it
  bool inWorkingFolder = false;
  DemSourceHead head;  // a GSI source's; none for a file named before
};

// What a run's look at its sources learns of their folders, kept for the
// look: it writes nothing, so a folder's listing and whether it is the
// working folder hold from the first pattern that asks to the last. A list
// with a line for each file of a few folders lists each folder once.
struct SourceFolders {
  FolderListings listings;
  std::map<std::string, bool> inWorkingFolder;  // by a pattern's folder part
};

// Whether a GSI match is a file that one of the first `count` matches names
// as a GSI source already: the same GSI file named twice counts once.
bool isGsiFileNamedBefore(const std::vector<SourceMatch>& matches, size_t count,
                          const SourceMatch& match);

// A file that a source pattern names, as its folder's listing gives it,
// before anything of it is read.
struct SourceCandidate {
  std::string path;  // the pattern's folder part and the found name
  std::string foundName;
  bool fixedBounds = false;  // "--" stood before the pattern
  bool inWorkingFolder = false;
  bool byWildcard = false;  // the pattern has wildcards
  bool isFolder = false;
  bool reachableByName = true;
};

// Appends the entries that the pattern matches, in the order the search
// gives them; a pattern that matches nothing adds nothing. A pattern without
// wildcards whose folder cannot be listed names its file all the same.
// `fixedBounds` is the "--" state the matches take. `folders` serves every
// pattern of one look.
void findSourceCandidates(const std::string& pattern, bool fixedBounds, SourceFolders& folders,
                          std::vector<SourceCandidate>* candidates);

// Looks at each candidate in turn and appends every readable file among
// them, with what its first bytes say it is; a GSI source's head is read too
// (a GML file up to its tuple list, a zip's directory and its members'
// beginnings). Candidates that are no files (folders, pipes, devices) are
// skipped silently. A wildcard's match that is the run's control file
// (`controlFile`, the identity of "dm50.inf" when there is one) is passed
// over: "*" names every file. Refuses a file that matches but may not be
// read or cannot be named ("can't open file : PATH"), and a GSI source whose
// head is bad: the first such candidate in their order, nothing after it
// appended.
// `files` gets each match's file, open from its look to its read, so that
// the file read is the file looked at (and opened once); beyond the first
// budget.held matches of the run it gets none, and the conversion opens such
// a source again. The files are opened and their first bytes read on
// budget.threads threads, the calling thread among them, at most
// budget.looking at once; what is appended, and the refusal, are those of one
// thread looking at one file after another.
RunError lookAtSources(const std::vector<SourceCandidate>& candidates,
                       const FileIdentity* controlFile, const SourceFileBudget& budget,
                       std::vector<SourceMatch>* matches, std::vector<ScopedFile>* files);

#endif  // CONVERTER_SOURCE_PATTERN_H_
