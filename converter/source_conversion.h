// One ".mem" source becomes one RAW tile and one numbered section of the
// control file, and widens the destination area to cover it.
//
// RAW tile: no header, only samples; signed 16-bit whole metres, low byte
// first; grid rows 0, step, 2 step ... (north first) and of each the columns
// 0, step, 2 step ... (west first), n = 200 / step of each, so the tile holds
// exactly the n x n samples that its section declares, 2 n^2 bytes.
#ifndef CONVERTER_SOURCE_CONVERSION_H_
#define CONVERTER_SOURCE_CONVERSION_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control_file.h"
#include "destination_bounds.h"
#include "mem_reader.h"
#include "options.h"

// The tile's four edges in WGS 84 degrees.
struct SourceExtent {
  double north, south, west, east;
};

// Moves the header's four corners to WGS 84 (north-west, north-east,
// south-west, south-east) and takes each edge as the mean of its two corners,
// so that two neighbours that share an edge get exactly the same value for it.
SourceExtent extentOf(const MemHeader& header);

// Widens each bound on its own with a strict comparison.
void widenBounds(DestinationBounds& bounds, const SourceExtent& extent);

// The section of a source converted with the thinning step `thinout`.
SourceSection sectionFor(int number, const MemHeader& header, const SourceExtent& extent,
                         const std::string& tileName, int thinout);

// The tile's bytes for a grid and a step from 1 to 200.
void layOutTile(const ElevationGrid& grid, int thinout, std::vector<unsigned char>* bytes);

// What a converter run carries from one source to the next.
struct ConversionRun {
  ConverterOptions options;
  DestinationBounds bounds;
  std::FILE* fileList = nullptr;  // the "-f" list while it is read
  MemStream stream{nullptr};
  std::unique_ptr<ElevationGrid> grid = std::make_unique<ElevationGrid>();
  std::vector<unsigned char> tile;
};

// Converts the open source into the open, empty tile. Prints the progress line
// "[map name]". Ends the process with status 1 on a malformed source or on a
// failed write to the control file or the tile.
void convertSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                  std::FILE* memStream, std::FILE* tileStream, const std::string& tileName,
                  const std::string& sourcePath);

#endif  // CONVERTER_SOURCE_CONVERSION_H_
