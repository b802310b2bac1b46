// One source becomes one RAW tile and one numbered section of the control
// file, and widens the destination area to cover it. Its bytes say what it
// is, whatever its name (sourceKindOf); the tile's layout is tile_layout.h's.
#ifndef CONVERTER_SOURCE_CONVERSION_H_
#define CONVERTER_SOURCE_CONVERSION_H_

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control_file.h"
#include "dem_group.h"
#include "dem_source.h"
#include "destination_bounds.h"
#include "mem_reader.h"
#include "options.h"
#include "preview_file.h"
#include "source_extent.h"
#include "tile_layout.h"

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

// Moves the header's four corners to WGS 84 (north-west, north-east,
// south-west, south-east) and takes each edge as the mean of its two corners,
// so that two neighbours that share an edge get exactly the same value for it.
SourceExtent extentOf(const MemHeader& header);

// Widens each bound on its own with a strict comparison.
void widenBounds(DestinationBounds& bounds, const SourceExtent& extent);

// The section of a grid of columns x rows cells converted with the thinning
// step `thinout`: the spacing is the edge-to-edge extent over the cells, times
// the step.
SourceSection sectionFor(int number, const std::string& mapName, const SourceExtent& extent,
                         const std::string& tileName, int columns, int rows, int thinout);
// The same for a .mem source's 200 x 200 grid.
SourceSection sectionFor(int number, const MemHeader& header, const SourceExtent& extent,
                         const std::string& tileName, int thinout);

// What the first and last bytes of an open source say it is; the file is at
// its start again after it. `path` is the source's, for an empty file.
SourceKind sourceKindOfFile(std::FILE* source, const std::string& path);

// What a converter run carries from one source to the next.
struct ConversionRun {
  ConverterOptions options;
  DestinationBounds bounds;
  MemStream stream{nullptr};
  std::unique_ptr<ElevationGrid> grid = std::make_unique<ElevationGrid>();
  std::vector<unsigned char> tile;
  std::unique_ptr<DemSourceReader> demReader = std::make_unique<DemSourceReader>();
  std::unique_ptr<DemGroupReader> groupReader = std::make_unique<DemGroupReader>();
  std::unique_ptr<DemSource> demSource = std::make_unique<DemSource>();
  WrittenTiles writtenTiles;  // for "-preview"
};

// Converts an open .mem source into its section and then, once its grid is
// read whole, its tile. Prints the progress line "[map name]". Ends the
// process with status 1 on a malformed source or on a failed write.
// `fixedBounds`: the source does not widen the destination.
void convertMemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      std::FILE* memStream, const std::string& sourcePath,
                      const std::string& tileName, bool fixedBounds);

// Writes the section and the tile of a GSI source or group read whole into
// run.demSource. `sourcePath` names it in the refusal of a grid smaller than
// the thinning step.
void convertDemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      const std::string& sourcePath, const std::string& tileName, bool fixedBounds);

// Creates the tile file and writes its bytes; ends the process with status 1
// when it cannot. A tile file is created only once its source has been read
// whole and found good, so that a bad source never truncates a file of its
// tile's name.
void writeTileFile(const std::string& tileName, TileBytes tile);

#endif  // CONVERTER_SOURCE_CONVERSION_H_
