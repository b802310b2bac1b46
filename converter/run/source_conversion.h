// A planned tile (source_plan.h) becomes one RAW tile and one numbered
// section of the control file, and widens the destination area to cover it:
// a .mem source, or a GSI tile of one or more sources (tile_assembly.h).
// The conversion schedules the sources' reading and decoding, and writes the
// sections and tiles; the tile's layout is tile_layout.h's.
#ifndef CONVERTER_SOURCE_CONVERSION_H_
#define CONVERTER_SOURCE_CONVERSION_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geotiff/exact_tile.h"
#include "out/control_file.h"
#include "out/destination_bounds.h"
#include "out/tile_layout.h"
#include "platform/files.h"
#include "run_error.h"
#include "source_pattern.h"
#include "source_plan.h"
#include "words/edges.h"

// Widens each bound on its own with a strict comparison.
void widenBounds(DestinationBounds& bounds, const Edges& extent);

// Where the conversion finds its sources' files. Each match is asked for
// once, by the first of its units that reads it (on any thread), and
// closed once its last unit is consumed.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // Match `match`'s file, open and unbuffered (openSourceFile), or nullptr
  // when it cannot be opened, or, with `changed` set, when the file there is
  // another than the look found. It stays the SourceFiles' own.
  virtual std::FILE* open(size_t match, bool* changed) = 0;
  virtual void close(size_t match) = 0;
};

// Each source read from the file its look opened (`held`, one for each of
// the run's first matches, as many as its SourceFileBudget holds); a source
// without one is opened again and must still be the file looked at, else it
// is refused as changed since its look.
class LookedAtSources : public SourceFiles {
 public:
  LookedAtSources(const std::vector<SourceMatch>& matches, std::vector<ScopedFile>& held);
  std::FILE* open(size_t match, bool* changed) override;
  void close(size_t match) override;

 private:
  const std::vector<SourceMatch>& matches_;
  std::vector<ScopedFile>& held_;
  std::vector<ScopedFile> reopened_;
};

// The bytes the units read and decoded and not yet written may hold at once,
// whatever the threads: a unit costs what decoding it holds (a zip member's
// packed and inflated bytes and its grid, or, read piece by piece, its grid
// and kLeanMemberBytes; a file's length) while it is decoded, and its grid
// once decoded, until it is written; the next unit is taken only while its
// cost fits beside theirs (a zip member read whole where that fits, else
// piece by piece), and a unit larger than this is read alone. The tile
// being made comes on top. 40 MiB keeps a run of DEM10B zips within 48 MiB
// at every -j: one member read whole (some 24 MB with its grid) and the
// others beside it piece by piece (some 4.5 MB each).
constexpr uint64_t kDecodeBudgetBytes = uint64_t{40} << 20;

// What a zip member read piece by piece holds beside its grid: a block of
// its packed bytes and the inflater's state and window. Where a member read
// whole (its packed and inflated bytes, some 20 MB for a DEM10B or DEM1A
// member) does not fit beside the units in flight, it is read so, and many
// members are read side by side within the budget.
constexpr uint64_t kLeanMemberBytes = uint64_t{512} << 10;

// A reader's or a waiting unit's buffers above this are given back once its
// unit is done, so that the memory follows the units in flight, not the
// largest unit each thread and slot ever held: a DEM5A member's text and
// grid are kept for the next member, a DEM10B or DEM1A member's are not.
constexpr size_t kKeptBufferBytes = size_t{1} << 20;

// The threads a run's work justifies: about the square root of its bytes in
// steps of 8 MiB (round(sqrt(work / 8 MiB)), at least 1), where a .mem or
// GML file counts its length and a zip member twice its packed and inflated
// bytes, since inflating costs about as much again as reading the text. A
// thread costs the run its start and its share of the hand-overs, which the
// work it takes must outweigh: 196 .mem files (41 MB) get 2 threads, 16
// DEM10B files (242 MB) 5, the same as zips 8, a zip of 100 DEM5A members
// 4, a 1 m group of 100 DEM1A members 19.
int threadsForWork(uint64_t workBytes);

// How a conversion runs.
struct ConversionRun {
  int thinout = 1;
  // Threads that read and decode sources at once; with 1, everything runs
  // on the calling thread, source after source.
  int jobs = 1;
  // The default -j: no more threads than jobs and threadsForWork allow.
  bool threadsByWork = false;
  uint64_t decodeBudget = kDecodeBudgetBytes;
  uint64_t leanMemberBytes = kLeanMemberBytes;
  // Whether each tile's RAW file is written (without the tools and -keep
  // nothing reads it), and whether its exact form is made for the GeoTIFFs.
  bool writeTiles = true;
  bool exact = false;
};

// A tile as the run has it in memory once it is whole: its RAW bytes and,
// when the run makes it, its exact form. Both stay valid until the next tile.
struct TileInMemory {
  TileBytes raw;
  ExactTile* exact;  // null unless ConversionRun::exact; its grids may be taken
  // Called once `raw` is no longer needed (it is then gone), before the long
  // work on the exact form: the tile's grid, some 170 MB for a 1 m group,
  // need not stay beside the GeoTIFFs' levels. Empty where there is nothing
  // worth giving back.
  std::function<void()> releaseRaw;
};

// Handed each tile's section and the tile, in order, once the tile is
// whole and written; an error stops the run there.
using WrittenSection = std::function<RunError(const SourceSection&, const TileInMemory&)>;

// Converts the planned tiles, in order, into their tile files and sections
// numbered from 1: reads each source or group, prints the progress line
// "[map name]", writes the section and then the tile. Sources, zip members
// and a group's pieces are read and decoded on run.jobs threads, while the
// tiles, sections and messages come exactly as one thread gives them, and
// the first source in the list that fails is the one refused. Refuses a
// source that cannot be opened, is malformed, is no longer what its look
// found, or has a grid smaller than the thinning step, and a section or
// tile that cannot be written.
RunError convertPlannedTiles(const ConversionRun& run, DestinationBounds& bounds,
                             ResampleControlFile& controlFile,
                             const std::vector<SourceMatch>& matches,
                             const std::vector<PlannedTile>& tiles, SourceFiles& files,
                             const WrittenSection& written);

// Creates the tile file and writes its bytes. A tile file is created only
// once its source has been read whole and found good, so that a bad source
// never truncates a file of its tile's name.
RunError writeTileFile(const std::string& tileName, TileBytes tile);

#endif  // CONVERTER_SOURCE_CONVERSION_H_
