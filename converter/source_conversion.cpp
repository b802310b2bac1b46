#include "source_conversion.h"

#include <cstring>

#include "console.h"
#include "datum.h"
#include "files.h"
#include "messages.h"

namespace {

bool hostIsLittleEndian() {
  const uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

}  // namespace

SourceKind sourceKindOf(const unsigned char* head, size_t size) {
  if (size >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4)
    return SourceKind::kZip;
  size_t first = size >= 3 && head[0] == 0xef && head[1] == 0xbb && head[2] == 0xbf ? 3 : 0;
  if (size > first && head[first] == '<') return SourceKind::kGml;
  return SourceKind::kMem;
}

SourceExtent extentOf(const MemHeader& header) {
  double nwLat = header.northLat, nwLon = header.westLon;
  double neLat = header.northLat, neLon = header.eastLon;
  double swLat = header.southLat, swLon = header.westLon;
  double seLat = header.southLat, seLon = header.eastLon;
  tokyoToWgs84(nwLat, nwLon);
  tokyoToWgs84(neLat, neLon);
  tokyoToWgs84(swLat, swLon);
  tokyoToWgs84(seLat, seLon);
  SourceExtent extent;
  extent.north = (nwLat + neLat) / 2;
  extent.south = (swLat + seLat) / 2;
  extent.west = (nwLon + swLon) / 2;
  extent.east = (neLon + seLon) / 2;
  return extent;
}

void widenBounds(DestinationBounds& bounds, const SourceExtent& extent) {
  if (extent.south < bounds.south) bounds.south = extent.south;
  if (extent.north > bounds.north) bounds.north = extent.north;
  if (extent.west < bounds.west) bounds.west = extent.west;
  if (extent.east > bounds.east) bounds.east = extent.east;
}

SourceSection sectionFor(int number, const std::string& mapName, const SourceExtent& extent,
                         const std::string& tileName, int columns, int rows, int thinout) {
  SourceSection section;
  section.number = number;
  section.mapName = mapName;
  section.sourceFile = tileName;
  section.lat = extent.north;
  section.lon = extent.west;
  section.numOfCellsPerLine = columns / thinout;
  section.numOfLines = rows / thinout;
  section.cellXdimensionDeg = (extent.east - extent.west) * thinout / static_cast<double>(columns);
  section.cellYdimensionDeg = (extent.north - extent.south) * thinout / static_cast<double>(rows);
  return section;
}

SourceSection sectionFor(int number, const MemHeader& header, const SourceExtent& extent,
                         const std::string& tileName, int thinout) {
  return sectionFor(number, header.mapName, extent, tileName, kGridSize, kGridSize, thinout);
}

void layOutTile(const ElevationGrid& grid, int thinout, std::vector<unsigned char>* bytes) {
  const int n = kGridSize / thinout;
  bytes->resize(static_cast<size_t>(2 * n * n));
  unsigned char* out = bytes->data();
  for (int r = 0; r < n * thinout; r += thinout) {
    for (int k = 0; k < n * thinout; k += thinout) {
      uint16_t sample = static_cast<uint16_t>(grid.samples[r][k]);
      *out++ = static_cast<unsigned char>(sample & 0xff);
      *out++ = static_cast<unsigned char>(sample >> 8);
    }
  }
}

void writeTileFile(const std::string& tileName, const void* bytes, size_t size) {
  std::FILE* tile = createOutputFile(tileName, false);
  if (!tile) failWith(msg::kCantOpenFile + tileName + "\n");
  // One write from the converter's own block: a stream buffer would only
  // cost an allocation and split the write in two.
  std::setvbuf(tile, nullptr, _IONBF, 0);
  const bool written = std::fwrite(bytes, 1, size, tile) == size;
  if (std::fclose(tile) != 0 || !written) failWith(msg::kCantWriteFile + tileName + "\n");
}

void convertMemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      std::FILE* memStream, const std::string& sourcePath,
                      const std::string& tileName, bool fixedBounds) {
  MemStream& stream = run.stream;
  stream.restart(memStream);
  auto invalid = [&](int line) {
    failWith(msg::kInvalidMemFile + sourcePath + " (line " + std::to_string(line) + ")\n");
  };
  MemHeader header;
  if (int line = readMemHeader(stream, &header)) invalid(line);
  SourceExtent extent = extentOf(header);
  if (!fixedBounds) widenBounds(run.bounds, extent);
  writeMessage("[" + header.mapName + "]\n");
  if (!controlFile.writeSourceSection(
          sectionFor(number, header, extent, tileName, run.options.thinout)))
    failWith(std::string(msg::kCantWriteFile) + kControlFileName + "\n");
  if (int line = readMemGrid(stream, run.grid.get())) invalid(line);
  // Unthinned on a little-endian host, the grid's memory is the tile.
  const void* bytes = run.grid->samples;
  size_t size = sizeof run.grid->samples;
  if (run.options.thinout != 1 || !hostIsLittleEndian()) {
    layOutTile(*run.grid, run.options.thinout, &run.tile);
    bytes = run.tile.data();
    size = run.tile.size();
  }
  writeTileFile(tileName, bytes, size);
}

void convertDemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      const std::string& sourcePath, const std::string& tileName,
                      bool fixedBounds) {
  const DemSource& source = *run.demSource;
  const DemTile& tile = source.tile;
  const int thinout = run.options.thinout;
  // A step beyond the grid would leave a tile without a sample.
  if (tile.columns() < thinout || tile.rows() < thinout)
    failWith(msg::kInvalidDemFile + sourcePath + " (" + msg::kDemGridBelowThinout + ")\n");
  if (!fixedBounds) widenBounds(run.bounds, source.extent);
  writeMessage("[" + source.mapName + "]\n");
  if (!controlFile.writeSourceSection(sectionFor(number, source.mapName, source.extent,
                                                 tileName, tile.columns(), tile.rows(),
                                                 thinout)))
    failWith(std::string(msg::kCantWriteFile) + kControlFileName + "\n");
  if (thinout == 1 && hostIsLittleEndian()) {
    writeTileFile(tileName, tile.heights().data(), tile.heights().size() * sizeof(int16_t));
  } else {
    layOutDemTile(tile, thinout, &run.tile);
    writeTileFile(tileName, run.tile.data(), run.tile.size());
  }
}
