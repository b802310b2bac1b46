#include "source_conversion.h"

#include <cstring>

#include "console.h"
#include "datum.h"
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

namespace {

void writeTile(const void* bytes, size_t size, std::FILE* tileStream,
               const std::string& tileName) {
  if (std::fwrite(bytes, 1, size, tileStream) != size || std::fflush(tileStream) != 0)
    failWith(msg::kCantWriteFile + tileName + "\n");
}

void convertMemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      std::FILE* memStream, std::FILE* tileStream, const std::string& tileName,
                      const std::string& sourcePath) {
  MemStream& stream = run.stream;
  stream.restart(memStream);
  auto invalid = [&](int line) {
    failWith(msg::kInvalidMemFile + sourcePath + " (line " + std::to_string(line) + ")\n");
  };
  MemHeader header;
  if (int line = readMemHeader(stream, &header)) invalid(line);
  SourceExtent extent = extentOf(header);
  if (!run.options.fixedBounds) widenBounds(run.bounds, extent);
  writeMessage("[" + header.mapName + "]\n");
  const SourceSection section = sectionFor(number, header, extent, tileName, run.options.thinout);
  if (!controlFile.writeSourceSection(section))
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
  writeTile(bytes, size, tileStream, tileName);
  run.writtenTiles.record(section);
}

void convertDemSource(ConversionRun& run, SourceKind kind, int number,
                      ResampleControlFile& controlFile, std::FILE* sourceStream,
                      std::FILE* tileStream, const std::string& tileName,
                      const std::string& sourcePath) {
  DemSource& source = *run.demSource;
  std::string message;
  const bool read =
      kind == SourceKind::kZip
          ? run.demReader->readZipFile(sourceStream, sourcePath, &source, &message)
          : run.demReader->readGmlFile(sourceStream, sourcePath, &source, &message);
  if (!read) failWith(message);
  const DemTile& tile = source.tile;
  const int thinout = run.options.thinout;
  // A step beyond the grid would leave a tile without a sample.
  if (tile.columns() < thinout || tile.rows() < thinout)
    failWith(msg::kInvalidDemFile + sourcePath + " (" + msg::kDemGridBelowThinout + ")\n");
  if (!run.options.fixedBounds) widenBounds(run.bounds, source.extent);
  writeMessage("[" + source.mapName + "]\n");
  const SourceSection section =
      sectionFor(number, source.mapName, source.extent, tileName, tile.columns(), tile.rows(),
                 thinout);
  if (!controlFile.writeSourceSection(section))
    failWith(std::string(msg::kCantWriteFile) + kControlFileName + "\n");
  if (thinout == 1 && hostIsLittleEndian()) {
    writeTile(tile.heights().data(), tile.heights().size() * sizeof(int16_t), tileStream,
              tileName);
  } else {
    layOutDemTile(tile, thinout, &run.tile);
    writeTile(run.tile.data(), run.tile.size(), tileStream, tileName);
  }
  run.writtenTiles.record(section);
}

}  // namespace

void convertSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                  std::FILE* sourceStream, std::FILE* tileStream, const std::string& tileName,
                  const std::string& sourcePath) {
  unsigned char head[4];
  const size_t size = std::fread(head, 1, sizeof head, sourceStream);
  std::rewind(sourceStream);
  const SourceKind kind = sourceKindOf(head, size);
  if (kind == SourceKind::kMem)
    convertMemSource(run, number, controlFile, sourceStream, tileStream, tileName, sourcePath);
  else
    convertDemSource(run, kind, number, controlFile, sourceStream, tileStream, tileName,
                     sourcePath);
}
