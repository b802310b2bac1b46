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
    return hasZipExtension(name)   ? SourceKind::kZip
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

SourceKind sourceKindOfFile(std::FILE* source, const std::string& path) {
  char head[kSourceHeadSize], tail[kSourceTailSize];
  const size_t headSize = std::fread(head, 1, sizeof head, source);
  size_t tailSize = 0;
  uint64_t length;
  if (fileLength(source, &length) && length >= sizeof tail &&
      seekFile(source, length - sizeof tail))
    tailSize = std::fread(tail, 1, sizeof tail, source);
  std::rewind(source);
  return sourceKindOf(std::string_view(head, headSize), std::string_view(tail, tailSize), path);
}

void writeTileFile(const std::string& tileName, TileBytes tile) {
  std::FILE* file = createOutputFile(tileName, false);
  if (!file) failWith(msg::kCantOpenFile + shownInMessage(tileName) + "\n");
  // One write from the converter's own block: a stream buffer would only
  // cost an allocation and split the write in two.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const bool written = std::fwrite(tile.data, 1, tile.size, file) == tile.size;
  if (std::fclose(file) != 0 || !written)
    failWith(msg::kCantWriteFile + shownInMessage(tileName) + "\n");
}

void convertMemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      std::FILE* memStream, const std::string& sourcePath,
                      const std::string& tileName, bool fixedBounds) {
  MemStream& stream = run.stream;
  stream.restart(memStream);
  auto invalid = [&](int line) {
    failWith(msg::kInvalidMemFile + shownInMessage(sourcePath) + " (line " + std::to_string(line) +
             ")\n");
  };
  MemHeader header;
  if (int line = readMemHeader(stream, &header)) invalid(line);
  SourceExtent extent = extentOf(header);
  if (!fixedBounds) widenBounds(run.bounds, extent);
  writeMessage("[" + header.mapName + "]\n");
  const SourceSection section = sectionFor(number, header, extent, tileName, run.options.thinout);
  if (!controlFile.writeSourceSection(section))
    failWith(std::string(msg::kCantWriteFile) + kControlFileName + "\n");
  if (int line = readMemGrid(stream, run.grid.get())) invalid(line);
  writeTileFile(tileName, layOutTile(&run.grid->samples[0][0], kGridSize, kGridSize,
                                     run.options.thinout, &run.tile));
  run.writtenTiles.record(section);
}

void convertDemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                      const std::string& sourcePath, const std::string& tileName,
                      bool fixedBounds) {
  const DemSource& source = *run.demSource;
  const DemTile& tile = source.tile;
  const int thinout = run.options.thinout;
  // A step beyond the grid would leave a tile without a sample.
  if (tile.columns() < thinout || tile.rows() < thinout)
    failWith(invalidDemMessage(sourcePath, msg::kDemGridBelowThinout));
  if (!fixedBounds) widenBounds(run.bounds, source.extent);
  writeMessage("[" + source.mapName + "]\n");
  const SourceSection section = sectionFor(number, source.mapName, source.extent, tileName,
                                           tile.columns(), tile.rows(), thinout);
  if (!controlFile.writeSourceSection(section))
    failWith(std::string(msg::kCantWriteFile) + kControlFileName + "\n");
  writeTileFile(tileName,
                layOutTile(tile.heights().data(), tile.columns(), tile.rows(), thinout, &run.tile));
  run.writtenTiles.record(section);
}
