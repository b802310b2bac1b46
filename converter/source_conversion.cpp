#include "source_conversion.h"

#include "console.h"
#include "datum.h"
#include "files.h"
#include "messages.h"
#include "tile_layout.h"

SourceKind sourceKindOf(std::string_view head, std::string_view tail, std::string_view name) {
  auto begins = [](std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
  };
  if (head.empty())
    return hasZipExtension(name) ? SourceKind::kZip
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

namespace {

void writeTile(TileBytes tile, std::FILE* tileStream, const std::string& tileName) {
  if (std::fwrite(tile.data, 1, tile.size, tileStream) != tile.size ||
      std::fflush(tileStream) != 0)
    failWith(msg::kCantWriteFile + shownInMessage(tileName) + "\n");
}

void convertMemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      std::FILE* memStream, std::FILE* tileStream, const std::string& tileName,
                      const std::string& sourcePath) {
  MemStream& stream = run.stream;
  stream.restart(memStream);
  auto invalid = [&](int line) {
    failWith(msg::kInvalidMemFile + shownInMessage(sourcePath) + " (line " +
             std::to_string(line) + ")\n");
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
  writeTile(layOutTile(&run.grid->samples[0][0], kGridSize, kGridSize, run.options.thinout,
                       &run.tile),
            tileStream, tileName);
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
    failWith(invalidDemMessage(sourcePath, msg::kDemGridBelowThinout));
  if (!run.options.fixedBounds) widenBounds(run.bounds, source.extent);
  writeMessage("[" + source.mapName + "]\n");
  const SourceSection section =
      sectionFor(number, source.mapName, source.extent, tileName, tile.columns(), tile.rows(),
                 thinout);
  if (!controlFile.writeSourceSection(section))
    failWith(std::string(msg::kCantWriteFile) + kControlFileName + "\n");
  writeTile(layOutTile(tile.heights().data(), tile.columns(), tile.rows(), thinout, &run.tile),
            tileStream, tileName);
  run.writtenTiles.record(section);
}

}  // namespace

void convertSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                  std::FILE* sourceStream, std::FILE* tileStream, const std::string& tileName,
                  const std::string& sourcePath) {
  char head[kSourceHeadSize], tail[kSourceTailSize];
  const size_t headSize = std::fread(head, 1, sizeof head, sourceStream);
  size_t tailSize = 0;
  uint64_t length;
  if (fileLength(sourceStream, &length) && length >= sizeof tail &&
      seekFile(sourceStream, length - sizeof tail))
    tailSize = std::fread(tail, 1, sizeof tail, sourceStream);
  std::rewind(sourceStream);
  const SourceKind kind = sourceKindOf(std::string_view(head, headSize),
                                       std::string_view(tail, tailSize), sourcePath);
  if (kind == SourceKind::kMem)
    convertMemSource(run, number, controlFile, sourceStream, tileStream, tileName, sourcePath);
  else
    convertDemSource(run, kind, number, controlFile, sourceStream, tileStream, tileName,
                     sourcePath);
}
