#include "source_conversion.h"

#include "converter_messages.h"
#include "decode_units.h"
#include "gsi/dem_group.h"
#include "gsi/dem_messages.h"
#include "mem/datum.h"
#include "ordered_work.h"
#include "platform/console.h"
#include "platform/files.h"

#include <algorithm>
#include <mutex>
#include <new>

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

RunError writeTileFile(const std::string& tileName, TileBytes tile) {
  switch (writeOutputFile(tileName, tile.data, tile.size)) {
    case OutputWrite::kWritten:
      break;
    case OutputWrite::kNotCreated:
      return RunError::naming(msg::kCantOpenFile, tileName);
    case OutputWrite::kNotWritten:
      return RunError::naming(msg::kCantWriteFile, tileName);
  }
  return RunError();
}

LookedAtSources::LookedAtSources(const std::vector<SourceMatch>& matches,
                                 std::vector<ScopedFile>& held)
    : matches_(matches), held_(held), reopened_(matches.size()) {}

std::FILE* LookedAtSources::open(size_t match, bool* changed) {
  *changed = false;
  if (match < held_.size() && held_[match]) return held_[match].get();
  ScopedFile& file = reopened_[match];
  OpenedFile opened;
  file = openSourceFile(matches_[match].path, &opened);
  if (file && opened.identity != matches_[match].identity) {
    file.close();
    *changed = true;
  }
  return file.get();
}

void LookedAtSources::close(size_t match) {
  if (match < held_.size()) held_[match].close();
  reopened_[match].close();
}

namespace {

// A source as the units that read it share it: opened by the first of them,
// a zip's directory read once.
struct SharedSource {
  std::mutex lock;
  bool asked = false;
  std::FILE* file = nullptr;
  bool changed = false;  // another file has the name since the look
  ZipArchive archive;
  bool archiveRead = false;
  std::string archiveFault;        // the reason, when the directory cannot be read
  std::vector<size_t> xmlMembers;  // the entries that are .xml members
};

// What a worker keeps from unit to unit: its readers and their buffers.
struct WorkerReaders {
  MemStream stream{nullptr};
  DemPieceReader dem;
};

// A unit read and decoded, waiting for its turn. Its memory serves the
// units that take its slot after it.
struct DecodedUnit {
  RunError error;      // stops the run before anything of the unit's tile is written
  RunError gridError;  // a .mem grid's, which comes after its section
  MemHeader header;
  std::unique_ptr<ElevationGrid> grid;
  DemSource source;  // a GML file that is a tile of its own, whole
  GmlDem dem;        // a zip member or a group's piece
  std::string mapName;
  size_t zipMembers = 0;  // .xml members of a zip that is a tile of its own
  // Set where memory ran out: the message takes memory too, so it is made on
  // the calling thread once the workers are done.
  bool outOfMemory = false;
};

class Conversion {
 public:
  Conversion(ConversionRun& run, ResampleControlFile& controlFile,
             const std::vector<SourceMatch>& matches, const std::vector<PlannedTile>& tiles,
             SourceFiles& files, const WrittenSection& written)
      : run_(run),
        controlFile_(controlFile),
        matches_(matches),
        tiles_(tiles),
        files_(files),
        written_(written),
        units_(decodeUnitsOf(matches, tiles)),
        lastUnit_(lastUnitOfEachMatch(units_, matches.size())) {
    for (size_t i = 0; i < matches.size(); ++i) sources_.emplace_back(new SharedSource);
  }

  RunError run() {
    const int threads = std::max(run_.jobs, 1);
    // A unit for every thread and two more keep the threads busy while the
    // calling thread, one of them, writes; each slot holds one unit's grid,
    // so the window, not the list, sets the run's memory.
    const size_t window = threads == 1 ? 1 : static_cast<size_t>(threads) + 2;
    slots_.resize(window);
    for (int w = 0; w < threads; ++w) workers_.emplace_back(new WorkerReaders);
    const OrderedWorkEnd end = runOrderedWork(
        units_.size(), threads, window,
        [&](size_t unit, int worker) { return decode(unit, worker); },
        [&](size_t unit) { return consume(unit); });
    if (end.consumeFailed && outOfMemoryIn_ < matches_.size())
      return RunError::naming(msg::kNotEnoughMemory, matches_[outOfMemoryIn_].path);
    if (end.consumeFailed) return error_;
    return RunError();
  }

 private:
  DecodedUnit& slotOf(size_t unit) { return slots_[unit % slots_.size()]; }

  // The match's file, opened by the first unit that asks; a zip's directory
  // read with it. Null when it cannot be opened.
  SharedSource& open(size_t match) {
    SharedSource& source = *sources_[match];
    std::lock_guard<std::mutex> hold(source.lock);
    if (source.asked) return source;
    source.asked = true;
    source.file = files_.open(match, &source.changed);
    if (source.file && matches_[match].kind == SourceKind::kZip) {
      source.archiveRead = source.archive.open(source.file, &source.archiveFault);
      if (source.archiveRead)
        for (size_t i = 0; i < source.archive.entries().size(); ++i)
          if (isDemMemberName(source.archive.entries()[i].name)) source.xmlMembers.push_back(i);
    }
    return source;
  }

  // The zip member that unit `unit` reads: a lone zip's next .xml member, a
  // group's piece as its head names it. Null, with the fault, when there is
  // none.
  const ZipEntry* memberOf(const DecodeUnit& unit, const SharedSource& source, DemFault* fault) {
    const std::string& path = matches_[unit.match].path;
    if (!source.archiveRead) {
      invalidZip(path, source.archiveFault, fault);
      return nullptr;
    }
    const std::vector<ZipEntry>& entries = source.archive.entries();
    size_t entry = entries.size();
    if (unit.kind == UnitKind::kZipMember) {
      if (source.xmlMembers.empty()) {
        invalidZip(path, gsi_msg::kZipNoXmlMember, fault);
        return nullptr;
      }
      // Members other than the look found: the zip was changed in between.
      const size_t looked = matches_[unit.match].head.pieces.size();
      if (source.xmlMembers.size() == looked) entry = source.xmlMembers[unit.piece];
    } else {
      const ZipEntry* member =
          memberLookedAt(source.archive, matches_[unit.match].head.pieces[unit.piece]);
      if (member) return member;
    }
    if (entry >= entries.size()) {
      invalidZip(path, gsi_msg::kDemChanged, fault);
      return nullptr;
    }
    return &entries[entry];
  }

  // Always true: a failure waits in the unit's slot for the unit's turn, so
  // that what comes before it in the list is written first. Memory that runs
  // out is the unit's failure too, named by its source, whichever thread
  // found it.
  bool decode(size_t u, int worker) {
    DecodedUnit& slot = slotOf(u);
    slot.outOfMemory = false;
    try {
      decodeUnit(u, worker);
    } catch (const std::bad_alloc&) {
      slot.outOfMemory = true;
    }
    return true;
  }

  void decodeUnit(size_t u, int worker) {
    const DecodeUnit& unit = units_[u];
    DecodedUnit& slot = slotOf(u);
    WorkerReaders& readers = *workers_[static_cast<size_t>(worker)];
    slot.error = RunError();
    slot.gridError = RunError();
    const SourceMatch& match = matches_[unit.match];
    SharedSource& source = open(unit.match);
    if (!source.file) {
      slot.error = source.changed ? changedSinceLook(match)
                                  : RunError::naming(msg::kCantOpenFile, match.path);
      return;
    }
    DemFault fault;
    switch (unit.kind) {
      case UnitKind::kMem:
        decodeMem(source.file, match.path, readers.stream, slot);
        return;
      case UnitKind::kGmlFile:
        std::rewind(source.file);
        if (!readDemSource(readers.dem, source.file, false, match.path, &match.head, &slot.source,
                           &fault))
          slot.error = RunError::of(fault);
        return;
      case UnitKind::kZipMember:
      case UnitKind::kGroupPiece:
        break;
    }
    bool read;
    const DemPiece* look =
        unit.piece < match.head.pieces.size() ? &match.head.pieces[unit.piece] : nullptr;
    if (match.kind == SourceKind::kZip) {
      slot.zipMembers = source.xmlMembers.size();
      const ZipEntry* entry = memberOf(unit, source, &fault);
      read = entry && readers.dem.readMember(source.archive, *entry, DemReadMode::kWhole,
                                             match.path, &fault);
      if (read && look &&
          !isMemberLookedAt(*look, static_cast<size_t>(entry - source.archive.entries().data()),
                            readers.dem.dem()))
        read = invalidZip(match.path, gsi_msg::kDemChanged, &fault);
    } else {
      std::rewind(source.file);
      read = readers.dem.readFile(source.file, DemReadMode::kWhole, match.path, &fault);
      if (read && look && !isPieceLookedAt(*look, readers.dem.dem()))
        read = invalidDem(match.path, gsi_msg::kDemChanged, &fault);
    }
    if (!read) {
      slot.error = RunError::of(fault);
      return;
    }
    // The piece goes to the slot; the reader keeps the slot's former memory.
    std::swap(slot.dem, readers.dem.dem());
    slot.mapName = readers.dem.mapName();
    return;
  }

  static RunError changedSinceLook(const SourceMatch& match) {
    DemFault fault;
    switch (match.kind) {
      case SourceKind::kMem:
        return RunError::naming(msg::kInvalidMemFile, match.path,
                                std::string(" (") + gsi_msg::kDemChanged + ")\n");
      case SourceKind::kZip:
        invalidZip(match.path, gsi_msg::kDemChanged, &fault);
        break;
      case SourceKind::kGml:
        invalidDem(match.path, gsi_msg::kDemChanged, &fault);
        break;
    }
    return RunError::of(fault);
  }

  void decodeMem(std::FILE* file, const std::string& path, MemStream& stream, DecodedUnit& slot) {
    stream.restart(file);
    auto invalid = [&](int line) {
      return RunError::naming(msg::kInvalidMemFile, path, " (line " + std::to_string(line) + ")\n");
    };
    if (int line = readMemHeader(stream, &slot.header)) {
      slot.error = invalid(line);
      return;
    }
    if (!slot.grid) slot.grid = std::make_unique<ElevationGrid>();
    if (int line = readMemGrid(stream, slot.grid.get())) slot.gridError = invalid(line);
  }

  bool consume(size_t u) {
    const DecodeUnit& unit = units_[u];
    DecodedUnit& slot = slotOf(u);
    bool outOfMemory = slot.outOfMemory;
    if (!outOfMemory) {
      try {
        error_ = consumeUnit(unit, slot);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
    if (outOfMemory) outOfMemoryIn_ = unit.match;
    if (lastUnit_[unit.match] == u) files_.close(unit.match);
    return !error_ && !outOfMemory;
  }

  RunError consumeUnit(const DecodeUnit& unit, DecodedUnit& slot) {
    if (slot.error) return slot.error;
    const PlannedTile& tile = tiles_[unit.tile];
    const SourceMatch& first = matches_[tile.sources.front()];
    const int number = static_cast<int>(unit.tile) + 1;
    switch (unit.kind) {
      case UnitKind::kMem:
        return writeMemTile(number, slot, first, tile.tileName);
      case UnitKind::kGmlFile:
        return writeDemTile(number, slot.source, first, tile.tileName);
      case UnitKind::kZipMember: {
        if (unit.firstOfTile) zipTile_ = std::make_unique<ZipTileBuilder>(slot.zipMembers);
        std::string reason;
        if (!zipTile_->add(slot.dem, slot.mapName, run_.demSource.get(), &reason))
          return RunError::naming(msg::kInvalidZipFile, first.path, " (" + reason + ")\n");
        break;
      }
      case UnitKind::kGroupPiece:
        if (unit.firstOfTile) {
          std::vector<const DemSourceHead*> heads;
          for (size_t i : tile.sources) heads.push_back(&matches_[i].head);
          groupOrder_ = orderGroupPieces(heads);
          startDemGroup(heads, groupOrder_, *run_.merged, run_.demSource.get());
        }
        layGroupPiece(groupOrder_, unit.firstOfTile, slot.dem, *run_.merged, run_.demSource.get());
        break;
    }
    if (!unit.lastOfTile) return RunError();
    if (unit.kind == UnitKind::kZipMember)
      run_.demSource->tile.fillInlandWater();
    else
      run_.merged->finish(&run_.demSource->tile);
    return writeDemTile(number, *run_.demSource, first, tile.tileName);
  }

  // The section first, then the tile, once its grid is read whole.
  RunError writeMemTile(int number, const DecodedUnit& slot, const SourceMatch& source,
                        const std::string& tileName) {
    const SourceExtent extent = extentOf(slot.header);
    if (!source.fixedBounds) widenBounds(run_.bounds, extent);
    writeMessage(namingFile("[", slot.header.mapName, "]\n"));
    const SourceSection section = sectionFor(number, slot.header, extent, tileName, run_.thinout);
    if (!controlFile_.writeSourceSection(section)) return controlFileNotWritten();
    if (slot.gridError) return slot.gridError;
    if (RunError error = writeTileFile(tileName, layOutTile(&slot.grid->samples[0][0], kGridSize,
                                                            kGridSize, run_.thinout, &run_.tile)))
      return error;
    written_(section);
    return RunError();
  }

  // A GSI source or group read whole: its section and tile. The first
  // source's path names it in the refusal of a grid smaller than the
  // thinning step.
  RunError writeDemTile(int number, const DemSource& source, const SourceMatch& first,
                        const std::string& tileName) {
    const DemTile& tile = source.tile;
    const int thinout = run_.thinout;
    // A step beyond the grid would leave a tile without a sample.
    if (tile.columns() < thinout || tile.rows() < thinout)
      return RunError::naming(msg::kInvalidDemFile, first.path,
                              std::string(" (") + msg::kDemGridBelowThinout + ")\n");
    if (!first.fixedBounds) widenBounds(run_.bounds, source.extent);
    writeMessage(namingFile("[", source.mapName, "]\n"));
    const SourceSection section = sectionFor(number, source.mapName, source.extent, tileName,
                                             tile.columns(), tile.rows(), thinout);
    if (!controlFile_.writeSourceSection(section)) return controlFileNotWritten();
    if (RunError error = writeTileFile(tileName, layOutTile(tile.heights().data(), tile.columns(),
                                                            tile.rows(), thinout, &run_.tile)))
      return error;
    written_(section);
    return RunError();
  }

  ConversionRun& run_;
  ResampleControlFile& controlFile_;
  const std::vector<SourceMatch>& matches_;
  const std::vector<PlannedTile>& tiles_;
  SourceFiles& files_;
  const WrittenSection& written_;
  const std::vector<DecodeUnit> units_;
  const std::vector<size_t> lastUnit_;
  std::vector<std::unique_ptr<SharedSource>> sources_;
  std::vector<std::unique_ptr<WorkerReaders>> workers_;
  std::vector<DecodedUnit> slots_;
  std::unique_ptr<ZipTileBuilder> zipTile_;
  GroupOrder groupOrder_;
  RunError error_;
  size_t outOfMemoryIn_ = SIZE_MAX;  // the match whose unit ran out of memory
};

}  // namespace

RunError convertPlannedTiles(ConversionRun& run, ResampleControlFile& controlFile,
                             const std::vector<SourceMatch>& matches,
                             const std::vector<PlannedTile>& tiles, SourceFiles& files,
                             const WrittenSection& written) {
  return Conversion(run, controlFile, matches, tiles, files, written).run();
}
