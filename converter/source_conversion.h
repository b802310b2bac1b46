// One source becomes one RAW tile and one numbered section of the control
// file, and widens the destination area to cover it. Its first bytes say what
// it is, whatever its name: "<" (after an optional UTF-8 byte-order mark) a
// GSI GML DEM file, "PK\3\4" a zip of them, anything else a ".mem" file, which
// begins with its mesh code.
//
// A tile file is created only once its source has been read whole and found
// good, so that a bad source never truncates a file of its tile's name.
//
// RAW tile: no header, only samples; signed 16-bit whole metres, low byte
// first; grid rows 0, step, 2 step ... (north first) and of each the columns
// 0, step, 2 step ... (west first), columns / step samples per row and
// rows / step rows (200 / step each for a .mem grid), so the tile holds exactly
// the samples that its section declares.
#ifndef CONVERTER_SOURCE_CONVERSION_H_
#define CONVERTER_SOURCE_CONVERSION_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control_file.h"
#include "dem_group.h"
#include "dem_source.h"
#include "destination_bounds.h"
#include "mem_reader.h"
#include "options.h"
#include "source_extent.h"

enum class SourceKind { kMem, kGml, kZip };

// The reader for a source that begins with these bytes (up to 4 of them).
SourceKind sourceKindOf(const unsigned char* head, size_t size);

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

// The tile's bytes for a grid and a step from 1 to 200.
void layOutTile(const ElevationGrid& grid, int thinout, std::vector<unsigned char>* bytes);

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
                      const std::string& sourcePath, const std::string& tileName,
                      bool fixedBounds);

// Creates the tile file and writes its bytes; ends the process with status 1
// when it cannot.
void writeTileFile(const std::string& tileName, const void* bytes, size_t size);

#endif  // CONVERTER_SOURCE_CONVERSION_H_
