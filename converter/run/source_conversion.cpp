#include "source_conversion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "converter_messages.h"
#include "decode_units.h"
#include "exact_from_source.h"
#include "gsi/dem_messages.h"
#include "gsi/dem_names.h"
#include "gsi/tile_assembly.h"
#include "mem/mem_extent.h"
#include "mem/mem_reader.h"
#include "mem/mem_stream.h"
#include "platform/console.h"
#include "platform/large_memory.h"
#include "work/ordered_work.h"

void widenBounds(DestinationBounds& bounds, const Edges& extent) {
  if (extent.south < bounds.south) bounds.south = extent.south;
  if (extent.north > bounds.north) bounds.north = extent.north;
  if (extent.west < bounds.west) bounds.west = extent.west;
  if (extent.east > bounds.east) bounds.east = extent.east;
}

int threadsForWork(uint64_t workBytes) {
  const double steps = static_cast<double>(workBytes) / static_cast<double>(8 << 20);
  const double threads = std::round(std::sqrt(steps));
  return threads < 1 ? 1 : threads > 4096 ? 4096 : static_cast<int>(threads);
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
// a zip's directory read with it.
struct SharedSource {
  std::mutex lock;
  bool asked = false;
  std::FILE* file = nullptr;
  bool changed = false;  // another file has the name since the look
  OpenDemSource dem;     // a GSI source's
};

// What a worker keeps from unit to unit: its readers and their buffers.
struct WorkerReaders {
  MemStream stream{nullptr};
  DemPieceReader dem;
};

// A .mem source decoded.
struct DecodedMem {
  RunError gridError;  // comes after its section
  MemHeader header;
  std::unique_ptr<ElevationGrid> grid;
  std::unique_ptr<ExactElevations> exact;  // with ConversionRun::exact
};

// A GSI piece read whole. The piece that is a tile alone is made into its
// tile here, on the thread that read it.
struct DecodedPiece {
  GmlDem dem;
  DemTileAssembly whole;
  DemSource* made = nullptr;
};

// A unit read and decoded, waiting for its turn: the one kind or the other.
// Its memory serves the units that take its slot after it.
struct DecodedUnit {
  RunError error;  // stops the run before anything of the unit's tile is written
  DecodedMem mem;
  DecodedPiece piece;
  // Set where memory ran out: the message takes memory too, so it is made on
  // the calling thread once the workers are done.
  bool outOfMemory = false;
};

class Conversion {
 public:
  Conversion(const ConversionRun& run, DestinationBounds& bounds, ResampleControlFile& controlFile,
             const std::vector<SourceMatch>& matches, const std::vector<PlannedTile>& tiles,
             SourceFiles& files, const WrittenSection& written)
      : run_(run),
        bounds_(bounds),
        controlFile_(controlFile),
        matches_(matches),
        tiles_(tiles),
        files_(files),
        written_(written),
        units_(decodeUnitsOf(matches, tiles, &gsiTiles_)),
        lastUnit_(lastUnitOfEachMatch(units_, matches.size())) {
    for (size_t i = 0; i < matches.size(); ++i) sources_.emplace_back(new SharedSource);
    assembly_.keepSources(run.exact);
    assembly_.keepExact(run.exact);
  }

  RunError run() {
    int threads = std::max(run_.jobs, 1);
    if (run_.threadsByWork) {
      uint64_t work = 0;
      for (const DecodeUnit& unit : units_)
        work += isZipMember(unit) ? 2 * readBytesOf(unit) : readBytesOf(unit);
      threads = std::min(threads, threadsForWork(work));
    }
    // A group's grid, a tile's fill and its bytes are split over the same
    // number of threads, by rows.
    threads_ = threads;
    assembly_.useThreads(threads);
    // A unit for every thread and two more keep the threads busy while the
    // calling thread, one of them, writes; each slot holds one unit's grid,
    // so the window and the budget, not the list, set the run's memory.
    const size_t window = threads == 1 ? 1 : static_cast<size_t>(threads) + 2;
    slots_.resize(window);
    for (int w = 0; w < threads; ++w) workers_.emplace_back(new WorkerReaders);
    OrderedWorkLimits limits;
    limits.threads = threads;
    limits.window = window;
    limits.cost = [&](size_t unit) { return costOf(units_[unit]); };
    limits.kept = [&](size_t unit) { return keptOf(units_[unit]); };
    limits.leanCost = [&](size_t unit) { return leanCostOf(units_[unit]); };
    limits.budget = run_.decodeBudget;
    const OrderedWorkEnd end = runOrderedWork(
        units_.size(), limits,
        [&](size_t unit, int worker, ItemWay way) { return decode(unit, worker, way); },
        [&](size_t unit) { return consume(unit); });
    if (end.consumeFailed && outOfMemoryIn_ < matches_.size())
      return RunError::naming(msg::kNotEnoughMemory, matches_[outOfMemoryIn_].path);
    if (end.consumeFailed) return error_;
    return RunError();
  }

 private:
  DecodedUnit& slotOf(size_t unit) { return slots_[unit % slots_.size()]; }

  // What reading the unit whole holds, as its look saw it: a zip member's
  // packed and inflated bytes, else its file's length.
  uint64_t readBytesOf(const DecodeUnit& unit) const {
    const SourceMatch& match = matches_[unit.match];
    if (!isZipMember(unit)) return match.length;
    return unit.piece < match.head.pieces.size() ? match.head.pieces[unit.piece].memberBytes : 0;
  }
  // What decoding the unit holds: what reading it whole holds and, for a
  // zip member, its grid. A file's length counts for its grid.
  uint64_t costOf(const DecodeUnit& unit) const {
    return readBytesOf(unit) + (isZipMember(unit) ? keptOf(unit) : 0);
  }
  // What the unit holds from its decode to its turn: its grid as its look
  // saw it, 2 bytes of height and 1 of kind a cell (or the bit sets of a
  // tile) and 4 more of exact height where the run makes them, each block
  // as the system lays it; a .mem grid's 2 bytes a sample. A piece that
  // fills its tile becomes the tile's grid without a copy.
  uint64_t keptOf(const DecodeUnit& unit) const {
    if (unit.kind == UnitKind::kMem) return uint64_t{kGridSize} * kGridSize * sizeof(int16_t);
    const std::vector<DemPiece>& pieces = matches_[unit.match].head.pieces;
    if (unit.piece >= pieces.size()) return readBytesOf(unit);
    const size_t cells = static_cast<size_t>(pieces[unit.piece].columns) *
                         static_cast<size_t>(pieces[unit.piece].rows);
    uint64_t bytes = largeBlockBytes(cells * sizeof(int16_t)) + largeBlockBytes(cells);
    if (run_.exact) bytes += largeBlockBytes(cells * sizeof(float));
    return bytes;
  }
  // What a zip member holds inflated piece by piece, not whole: its grid
  // and the inflater's blocks. A file is always read through its window.
  uint64_t leanCostOf(const DecodeUnit& unit) const {
    if (!isZipMember(unit)) return costOf(unit);
    return std::min(costOf(unit), keptOf(unit) + run_.leanMemberBytes);
  }
  bool isZipMember(const DecodeUnit& unit) const {
    return unit.kind == UnitKind::kGsiPiece && matches_[unit.match].kind == SourceKind::kZip;
  }

  // The match's file, opened by the first unit that asks; a zip's directory
  // read with it. A null file when it cannot be opened.
  SharedSource& open(size_t match) {
    SharedSource& source = *sources_[match];
    std::lock_guard<std::mutex> hold(source.lock);
    if (source.asked) return source;
    source.asked = true;
    source.file = files_.open(match, &source.changed);
    if (matches_[match].kind != SourceKind::kMem)
      source.dem.open(source.file, matches_[match].kind == SourceKind::kZip);
    return source;
  }

  // Always true: a failure waits in the unit's slot for the unit's turn, so
  // that what comes before it in the list is written first. Memory that runs
  // out is the unit's failure too, named by its source, whichever thread
  // found it.
  bool decode(size_t u, int worker, ItemWay way) {
    WorkerReaders& readers = *workers_[static_cast<size_t>(worker)];
    readers.dem.inflateWhole(way == ItemWay::kWhole);
    DecodedUnit& slot = slotOf(u);
    slot.outOfMemory = false;
    try {
      decodeUnit(u, readers);
    } catch (const std::bad_alloc&) {
      slot.outOfMemory = true;
    }
    readers.dem.giveBackBuffersOver(kKeptBufferBytes);
    return true;
  }

  void decodeUnit(size_t u, WorkerReaders& readers) {
    const DecodeUnit& unit = units_[u];
    DecodedUnit& slot = slotOf(u);
    slot.error = RunError();
    const SourceMatch& match = matches_[unit.match];
    SharedSource& source = open(unit.match);
    if (!source.file) {
      slot.error = source.changed ? changedSinceLook(match)
                                  : RunError::of(DemFault{DemFaultKind::kUnopened, match.path, ""});
      return;
    }
    if (unit.kind == UnitKind::kMem) {
      decodeMem(source.file, match.path, readers.stream, slot);
      return;
    }
    DemFault fault;
    readers.dem.readExact(run_.exact);
    if (!readTilePiece(readers.dem, source.dem, match.path, match.head, unit.piece, &fault)) {
      slot.error = RunError::of(fault);
      return;
    }
    const TilePieces& pieces = gsiTiles_[unit.tile];
    if (pieces.laying == TileLaying::kWhole) {
      slot.piece.whole.keepExact(run_.exact);
      slot.piece.whole.start(pieces);
      slot.piece.whole.lay(readers.dem.dem());
      slot.piece.made = &slot.piece.whole.finish();
    } else {
      // The piece goes to the slot; the reader keeps the slot's former memory.
      std::swap(slot.piece.dem, readers.dem.dem());
    }
  }

  static RunError changedSinceLook(const SourceMatch& match) {
    switch (match.kind) {
      case SourceKind::kMem:
        return RunError::naming(msg::kInvalidMemFile, match.path,
                                std::string(" (") + gsi_msg::kDemChanged + ")\n");
      case SourceKind::kZip:
        return RunError::of(DemFault{DemFaultKind::kInvalidZip, match.path, gsi_msg::kDemChanged});
      case SourceKind::kGml:
        break;
    }
    return RunError::of(DemFault{DemFaultKind::kInvalidDem, match.path, gsi_msg::kDemChanged});
  }

  void decodeMem(std::FILE* file, const std::string& path, MemStream& stream, DecodedUnit& slot) {
    DecodedMem& mem = slot.mem;
    mem.gridError = RunError();
    stream.restart(file);
    auto invalid = [&](int line) {
      return RunError::of(DemFault{DemFaultKind::kInvalidMem, path, "", line});
    };
    if (int line = readMemHeader(stream, &mem.header)) {
      slot.error = invalid(line);
      return;
    }
    if (!mem.grid) mem.grid = std::make_unique<ElevationGrid>();
    if (run_.exact && !mem.exact) mem.exact = std::make_unique<ExactElevations>();
    if (int line = readMemGrid(stream, mem.grid.get(), mem.exact.get()))
      mem.gridError = invalid(line);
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
    giveBackLargeGrids(slot);
    if (lastUnit_[unit.match] == u) files_.close(unit.match);
    return !error_ && !outOfMemory;
  }

  // The slot's piece or tile, once written, above the size kept for the
  // next unit of the slot.
  static void giveBackLargeGrids(DecodedUnit& slot) {
    DecodedPiece& piece = slot.piece;
    if (piece.dem.heights.capacity() * sizeof(int16_t) + piece.dem.kinds.capacity() +
            piece.dem.exact.capacity() * sizeof(float) >
        kKeptBufferBytes)
      piece.dem = GmlDem();
    if (piece.made && piece.made->tile.heights().capacity() * sizeof(int16_t) > kKeptBufferBytes) {
      piece.whole = DemTileAssembly();
      piece.made = nullptr;
    }
  }

  RunError consumeUnit(const DecodeUnit& unit, DecodedUnit& slot) {
    if (slot.error) return slot.error;
    const PlannedTile& tile = tiles_[unit.tile];
    const SourceMatch& first = matches_[tile.sources.front()];
    const int number = static_cast<int>(unit.tile) + 1;
    if (unit.kind == UnitKind::kMem) return writeMemTile(number, slot.mem, first, tile.tileName);
    const TilePieces& pieces = gsiTiles_[unit.tile];
    if (pieces.laying == TileLaying::kWhole)
      return writeDemTile(number, *slot.piece.made, first, tile.tileName);
    if (unit.firstOfTile) assembly_.start(pieces);
    assembly_.lay(slot.piece.dem);
    if (!unit.lastOfTile) return RunError();
    return writeDemTile(number, assembly_.finish(), first, tile.tileName);
  }

  // The section first, then the tile, once its grid is read whole.
  RunError writeMemTile(int number, const DecodedMem& mem, const SourceMatch& source,
                        const std::string& tileName) {
    const Edges extent = extentOf(mem.header);
    if (!source.fixedBounds) widenBounds(bounds_, extent);
    writeMessage(namingFile("[", mem.header.mapName, "]\n"));
    const SourceSection section = sectionFor(number, mem.header.mapName, extent, tileName,
                                             kGridSize, kGridSize, run_.thinout);
    if (!controlFile_.writeSourceSection(section)) return controlFileNotWritten();
    if (mem.gridError) return mem.gridError;
    if (run_.exact) exactFromMem(*mem.exact, run_.thinout, &exactTile_);
    return writeTile(section, layOutTile(&mem.grid->samples[0][0], kGridSize, kGridSize,
                                         run_.thinout, &tileBytes_));
  }

  RunError writeTile(const SourceSection& section, TileBytes raw,
                     std::function<void()> releaseRaw = nullptr) {
    if (run_.writeTiles)
      if (RunError error = writeTileFile(section.sourceFile, raw)) return error;
    return written_(section, TileInMemory{raw, run_.exact ? &exactTile_ : nullptr,
                                          run_.exact ? std::move(releaseRaw) : nullptr});
  }

  // A GSI tile made: its section and tile. The first source's path names it
  // in the refusal of a grid smaller than the thinning step.
  RunError writeDemTile(int number, DemSource& source, const SourceMatch& first,
                        const std::string& tileName) {
    const DemTile& tile = source.tile;
    const int thinout = run_.thinout;
    // A step beyond the grid would leave a tile without a sample.
    if (tile.columns() < thinout || tile.rows() < thinout)
      return RunError::of(
          DemFault{DemFaultKind::kInvalidDem, first.path, msg::kDemGridBelowThinout});
    if (!first.fixedBounds) widenBounds(bounds_, source.extent);
    writeMessage(namingFile("[", source.mapName, "]\n"));
    const SourceSection section = sectionFor(number, source.mapName, source.extent, tileName,
                                             tile.columns(), tile.rows(), thinout);
    if (!controlFile_.writeSourceSection(section)) return controlFileNotWritten();
    if (run_.exact) exactFromTile(&source.tile, thinout, spacingCode(source.mapName), &exactTile_);
    // The tile's grid and its laid-out bytes go once they are written and
    // recorded: the next tile makes its own.
    return writeTile(section,
                     layOutTile(tile.heights().data(), tile.columns(), tile.rows(), thinout,
                                &tileBytes_, threads_),
                     [&] {
                       source.tile = DemTile();
                       std::vector<unsigned char>().swap(tileBytes_);
                     });
  }

  const ConversionRun& run_;
  DestinationBounds& bounds_;
  ResampleControlFile& controlFile_;
  const std::vector<SourceMatch>& matches_;
  const std::vector<PlannedTile>& tiles_;
  SourceFiles& files_;
  const WrittenSection& written_;
  std::vector<TilePieces> gsiTiles_;
  const std::vector<DecodeUnit> units_;
  const std::vector<size_t> lastUnit_;
  std::vector<std::unique_ptr<SharedSource>> sources_;
  std::vector<std::unique_ptr<WorkerReaders>> workers_;
  std::vector<DecodedUnit> slots_;
  // The tile of several pieces, laid on the calling thread; its memory,
  // and the tile bytes', kept for the next.
  DemTileAssembly assembly_;
  std::vector<unsigned char> tileBytes_;
  ExactTile exactTile_;
  RunError error_;
  int threads_ = 1;
  size_t outOfMemoryIn_ = SIZE_MAX;  // the match whose unit ran out of memory
};

}  // namespace

RunError convertPlannedTiles(const ConversionRun& run, DestinationBounds& bounds,
                             ResampleControlFile& controlFile,
                             const std::vector<SourceMatch>& matches,
                             const std::vector<PlannedTile>& tiles, SourceFiles& files,
                             const WrittenSection& written) {
  return Conversion(run, bounds, controlFile, matches, tiles, files, written).run();
}
