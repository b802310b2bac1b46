// A planned tile (source_plan.h) becomes one RAW tile and one numbered
// section of the control file, and widens the destination area to cover it:
// a .mem source, a GSI source, or a group of GSI sources read into one grid.
// The tile's layout is tile_layout.h's.
#ifndef CONVERTER_SOURCE_CONVERSION_H_
#define CONVERTER_SOURCE_CONVERSION_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "best_data.h"
#include "control_file.h"
#include "dem_piece.h"
#include "dem_source.h"
#include "destination_bounds.h"
#include "mem_reader.h"
#include "run_error.h"
#include "source_extent.h"
#include "source_pattern.h"
#include "source_plan.h"
#include "tile_layout.h"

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

// What the conversion carries from one tile to the next: the destination it
// widens, and the readers' memory, kept for the next source.
struct ConversionRun {
  int thinout = 1;
  DestinationBounds bounds;
  MemStream stream{nullptr};
  std::unique_ptr<ElevationGrid> grid = std::make_unique<ElevationGrid>();
  std::vector<unsigned char> tile;
  std::unique_ptr<DemPieceReader> demReader = std::make_unique<DemPieceReader>();
  std::unique_ptr<MergedGrid> merged = std::make_unique<MergedGrid>();
  std::unique_ptr<DemSource> demSource = std::make_unique<DemSource>();
};

// Converts the planned tile into its tile file and section number `number`,
// which `written` receives: reads its source or its group, prints the
// progress line "[map name]", writes the section and then the tile. Refuses
// a source that cannot be opened, is malformed, is no longer what its look
// found, or has a grid smaller than the thinning step, and a section or tile
// that cannot be written.
// Each source is read from its file in `files`, the one its look opened;
// one without (beyond the first kMostSourcesHeld) is opened again and must
// still be the file looked at.
RunError convertPlannedTile(ConversionRun& run, int number, ResampleControlFile& controlFile,
                            const std::vector<SourceMatch>& matches,
                            const std::vector<ScopedFile>& files, const PlannedTile& tile,
                            SourceSection* written);

// Creates the tile file and writes its bytes. A tile file is created only
// once its source has been read whole and found good, so that a bad source
// never truncates a file of its tile's name.
RunError writeTileFile(const std::string& tileName, TileBytes tile);

#endif  // CONVERTER_SOURCE_CONVERSION_H_
