// A planned tile (source_plan.h) becomes one RAW tile and one numbered
// section of the control file, and widens the destination area to cover it:
// a .mem source, or a GSI tile of one or more sources (tile_assembly.h).
// The conversion schedules the sources' reading and decoding, and writes the
// sections and tiles; the tile's layout is tile_layout.h's.
#ifndef CONVERTER_SOURCE_CONVERSION_H_
#define CONVERTER_SOURCE_CONVERSION_H_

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

// How a conversion runs.
struct ConversionRun {
  int thinout = 1;
  // Threads that read and decode sources at once; with 1, everything runs
  // on the calling thread, source after source.
  int jobs = 1;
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
