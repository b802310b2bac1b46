/*
 * Turns one planned tile into a section of the control file and a tile file. The kind of the
 * tile's first source picks the route: a .mem source is read as a stream, its section written
 * between header and grid, while GSI sources are first read whole into the run's shared DemSource
 * and only then described and written. Both routes widen the run's destination bounds unless the
 * source has them fixed, and reuse the run's buffers, so tiles must be converted one after
 * another. Source files come from the handles already open, or are reopened and checked by
 * identity.
 */
#include "source_conversion.h"

#include "console.h"
#include "converter_messages.h"
#include "datum.h"
#include "dem_group.h"
#include "files.h"

SourceExtent extentOf(const MemHeader& header) {
  double nwLat = header.northLat, nwLon = header.westLon;
  double neLat = header.northLat, neLon = header.eastLon;
  double swLat = header.southLat, swLon = header.westLon;
  double seLat = header.southLat, seLon = header.eastLon;
  // The datum shift changes both values in place and varies with position, so each corner needs
  // its own pair. After it, the two ends of an edge no longer agree exactly, which is why the
  // means are taken below.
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

// The four tests are independent because one extent may move several bounds. The first extent must
// move all four, so fresh bounds have to start out beyond any real extent.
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
  // Integer division drops cells that do not fill a whole step: 225 columns at step 4 give 56
  // cells, and 150 rows give 37 lines.
  section.numOfCellsPerLine = columns / thinout;
  section.numOfLines = rows / thinout;
  // The spacing is divided by the full column count, not by the thinned one, so dropped cells do
  // not stretch the rest: 0.0125 degrees over 225 columns at step 4 gives about 0.000222 degrees
  // per cell.
  section.cellXdimensionDeg = (extent.east - extent.west) * thinout / static_cast<double>(columns);
  section.cellYdimensionDeg = (extent.north - extent.south) * thinout / static_cast<double>(rows);
  return section;
}

SourceSection sectionFor(int number, const MemHeader& header, const SourceExtent& extent,
                         const std::string& tileName, int thinout) {
  return sectionFor(number, header.mapName, extent, tileName, kGridSize, kGridSize, thinout);
}

RunError writeTileFile(const std::string& tileName, TileBytes tile) {
  ScopedFile file(createOutputFile(tileName, false));
  if (!file) return RunError::naming(msg::kCantOpenFile, tileName);
  // One write from the converter's own block: a stream buffer would only
  // cost an allocation and split the write in two.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  // The result is kept rather than returned at once, so that the file is closed first even after a
  // short write.
  const bool written = std::fwrite(tile.data, 1, tile.size, file.get()) == tile.size;
  // The close is tested as well, since an error may be reported only there; it stands first in the
  // condition so that it runs in either case.
  if (!file.close() || !written) return RunError::naming(msg::kCantWriteFile, tileName);
  return RunError();
}

namespace {

// The section first, then the tile, once its grid is read whole.
RunError convertMemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                          std::FILE* memStream, const std::string& sourcePath,
                          const std::string& tileName, bool fixedBounds, SourceSection* written) {
  MemStream& stream = run.stream;
  stream.restart(memStream);
  // The readers return 0 for good input and otherwise the number of the offending line, which this
  // puts into the message.
  auto invalid = [&](int line) {
    return RunError::naming(msg::kInvalidMemFile, sourcePath,
                            " (line " + std::to_string(line) + ")\n");
  };
  MemHeader header;
  if (int line = readMemHeader(stream, &header)) return invalid(line);
  SourceExtent extent = extentOf(header);
  // From here on a failure comes after the run has changed: a malformed grid is reported when the
  // bounds are widened and the section is written, but before the tile file is created.
  if (!fixedBounds) widenBounds(run.bounds, extent);
  writeMessage(namingFile("[", header.mapName, "]\n"));
  *written = sectionFor(number, header, extent, tileName, run.thinout);
  if (!controlFile.writeSourceSection(*written)) return controlFileNotWritten();
  if (int line = readMemGrid(stream, run.grid.get())) return invalid(line);
  return writeTileFile(
      tileName, layOutTile(&run.grid->samples[0][0], kGridSize, kGridSize, run.thinout, &run.tile));
}

// A GSI source or group read whole into run.demSource: its section and tile.
// `sourcePath` names it in the refusal of a grid smaller than the thinning
// step.
RunError convertDemSource(ConversionRun& run, int number, ResampleControlFile& controlFile,
                          const std::string& sourcePath, const std::string& tileName,
                          bool fixedBounds, SourceSection* written) {
  // Expects readGsiTile to have just filled the run's source; the next GSI tile overwrites it.
  const DemSource& source = *run.demSource;
  const DemTile& tile = source.tile;
  const int thinout = run.thinout;
  // A step beyond the grid would leave a tile without a sample.
  if (tile.columns() < thinout || tile.rows() < thinout)
    return RunError::naming(msg::kInvalidDemFile, sourcePath,
                            std::string(" (") + msg::kDemGridBelowThinout + ")\n");
  // The check above comes before this so that a refused grid, say 3 columns at step 4, leaves
  // bounds and control file as they were.
  if (!fixedBounds) widenBounds(run.bounds, source.extent);
  writeMessage(namingFile("[", source.mapName, "]\n"));
  *written = sectionFor(number, source.mapName, source.extent, tileName, tile.columns(),
                        tile.rows(), thinout);
  if (!controlFile.writeSourceSection(*written)) return controlFileNotWritten();
  return writeTileFile(
      tileName, layOutTile(tile.heights().data(), tile.columns(), tile.rows(), thinout, &run.tile));
}

// Source i at its start: the file its look opened, or, beyond those held,
// the file opened again, when it is still the one looked at (else null).
std::FILE* fileOf(const std::vector<SourceMatch>& matches, const std::vector<ScopedFile>& files,
                  size_t i, ScopedFile* reopened) {
  // The caller owns both possible handles: the returned pointer is borrowed from `files` or from
  // `reopened`, and must not outlive either.
  if (files[i]) {
    // The look has already read from this handle, so reading must start over from the first byte.
    std::rewind(files[i].get());
    return files[i].get();
  }
  *reopened = openSourceFile(matches[i].path);
  FileIdentity identity;
  // The order matters: the file must be open to be identified, and identified before its identity
  // can be compared. A path that now leads to another file is treated like one that cannot be
  // opened.
  if (!*reopened || !identifyFile(reopened->get(), &identity) || identity != matches[i].identity)
    return nullptr;
  return reopened->get();
}

// Reads a GSI source, or the group of several, whole into run.demSource.
RunError readGsiTile(ConversionRun& run, const std::vector<SourceMatch>& matches,
                     const std::vector<ScopedFile>& files, const PlannedTile& tile) {
  const size_t firstIndex = tile.sources.front();
  const SourceMatch& first = matches[firstIndex];
  DemFault fault;
  ScopedFile reopened;
  // A lone source is read directly, without the merging grid.
  if (tile.sources.size() == 1) {
    std::FILE* source = fileOf(matches, files, firstIndex, &reopened);
    if (!source) return RunError::naming(msg::kCantOpenFile, first.path);
    if (!readDemSource(*run.demReader, source, first.kind == SourceKind::kZip, first.path,
                       &first.head, run.demSource.get(), &fault))
      return RunError::of(fault);
    return RunError();
  }
  std::vector<DemGroupSource> sources;
  for (size_t i : tile.sources)
    sources.push_back({matches[i].path, matches[i].kind == SourceKind::kZip, matches[i].head});
  // The index counts within the tile, not within the matches: for a tile of sources 0, 3 and 4,
  // open(1) reaches match 3. All calls share one `reopened`, so a reopened file is good only until
  // the next one is opened.
  auto open = [&](size_t i) { return fileOf(matches, files, tile.sources[i], &reopened); };
  if (!readDemGroup(*run.demReader, *run.merged, sources, open, run.demSource.get(), &fault))
    return RunError::of(fault);
  return RunError();
}

}  // namespace

RunError convertPlannedTile(ConversionRun& run, int number, ResampleControlFile& controlFile,
                            const std::vector<SourceMatch>& matches,
                            const std::vector<ScopedFile>& files, const PlannedTile& tile,
                            SourceSection* written) {
  // The first source's kind speaks for the whole tile, since groupSources never puts a .mem source
  // into a group.
  const SourceMatch& first = matches[tile.sources.front()];
  if (first.kind == SourceKind::kMem) {
    // Declared here so that it stays open until the conversion has returned.
    ScopedFile reopened;
    std::FILE* source = fileOf(matches, files, tile.sources.front(), &reopened);
    if (!source) return RunError::naming(msg::kCantOpenFile, first.path);
    return convertMemSource(run, number, controlFile, source, first.path, tile.tileName,
                            first.fixedBounds, written);
  }
  // A GSI source that cannot be read ends the conversion before any section is written.
  if (RunError error = readGsiTile(run, matches, files, tile)) return error;
  return convertDemSource(run, number, controlFile, first.path, tile.tileName, first.fixedBounds,
                          written);
}
