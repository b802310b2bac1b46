// The way from GSI sources to one tile, for a lone GML file, a lone zip and
// a group of sources of one secondary mesh alike:
//   1. the tile's pieces, listed from the sources' heads (dem_head.h) in the
//      order they are read: a lone source's as its head lists them (a zip's
//      .xml members in its directory's order), a group's best first
//      (best_data.h);
//   2. each piece read whole and held to its head (readTilePiece), on any
//      thread;
//   3. the pieces laid into the tile in that order, and the tile finished:
//      inland water filled, cells without value 0 m (DemTileAssembly).
// readDemTile makes the three steps on one thread; the conversion makes the
// same calls with the pieces read on several.
//
// A tile whose pieces all lie in one tertiary mesh is that tertiary mesh's
// tile, whatever sources they came from: a tile of the whole secondary mesh
// would be 0 m nearly everywhere. Every other tile is its secondary mesh's,
// at the finest grid among its pieces, each tertiary piece at its place (row
// s from the south, column t from the west of mesh pppp-qr-st), the places
// of absent ones without value.
#ifndef CONVERTER_GSI_TILE_ASSEMBLY_H_
#define CONVERTER_GSI_TILE_ASSEMBLY_H_

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "best_data.h"
#include "dem_head.h"
#include "dem_piece.h"
#include "dem_tile.h"
#include "words/dem_fault.h"
#include "words/edges.h"
#include "zip_reader.h"

// A GSI tile made.
struct DemSource {
  std::string mapName;  // 20 bytes, blank padded: "FG-GML-5238-74-00 5m"
  Edges extent;
  DemTile tile;  // inland water filled
};

// One piece of a tile: piece `piece` of source `source`'s head.
struct TilePiece {
  size_t source = 0;
  size_t piece = 0;
};

// How the pieces go into the tile, as their heads say.
enum class TileLaying {
  kWhole,   // one piece, the tile itself: its heights are taken, not copied
  kPlaced,  // pieces of the tile's grid, no two of one mesh: each copied to its place
  kMerged,  // pieces that overlap or differ in grid: merged cell by cell, best first
};

// The pieces of a tile in reading order, and the tile they make.
struct TilePieces {
  std::vector<TilePiece> pieces;
  std::string mesh;  // the tile's mesh code
  bool oneTertiaryMesh = false;
  int columns = 0, rows = 0;
  TileLaying laying = TileLaying::kWhole;
  std::string mapName;  // after the mesh and the first piece's spacing
  Edges extent;         // the mesh's
};

// The pieces of the tile that sources with these heads (in the order
// listed, all of one secondary mesh) make. No pieces when the heads have
// none (a source that no look could tell).
TilePieces listTilePieces(const std::vector<const DemSourceHead*>& heads);

// Where a piece lies in the tile's grid, counted in its own cells.
PiecePlace placeInTile(const TilePieces& tile, const DemPiece& piece);

// A source as its pieces are read: a GML file, or a zip with its directory,
// read once for all its members (which may then be read on several threads
// at once).
struct OpenDemSource {
  std::FILE* file = nullptr;
  bool zip = false;
  ZipArchive archive;
  bool archiveRead = false;
  std::string archiveFault;  // the reason, when the directory cannot be read
  size_t xmlMembers = 0;

  // Takes the open file (its caller's still) and, for a zip, reads its
  // directory; a fault there waits for the first piece read.
  void open(std::FILE* source, bool isZip);
};

// Reads piece `piece` of the source's head whole into reader.dem(). It must
// still be what the head found: the same mesh, spacing and grid, in a zip
// at the same entry among as many .xml members (else "changed since it was
// first read"). A piece beyond the head's (a source that no look could
// tell) is read to find why it is no source. On bad input, false with the
// fault. A GML file is read from its start.
bool readTilePiece(DemPieceReader& reader, const OpenDemSource& source, const std::string& path,
                   const DemSourceHead& head, size_t piece, DemFault* fault);

// One tile as its pieces come in, in their order. The memory of the tiles
// made is kept for the next.
class DemTileAssembly {
 public:
  // Readies the tile of `pieces`, which must stay for the tile's making.
  void start(const TilePieces& pieces);
  // Lays the next piece, read whole as its head found it. The only piece of
  // a tile takes over `dem`'s heights, leaving it the tile's former memory.
  void lay(GmlDem& dem);
  // The tile once every piece is laid: inland water filled.
  DemSource& finish();
  // Lays, fills and finishes each tile on up to `threads` threads, by rows
  // (the same tile whatever the number).
  void useThreads(int threads) {
    merged_.useThreads(threads);
    source_.tile.useThreads(threads);
  }
  // Whether a merged tile keeps each cell's source (MergedGrid::keepSources).
  void keepSources(bool keep) { merged_.keepSources(keep); }
  // Whether a tile carries the pieces' exact heights (DemTile::exactHeights),
  // a group's as the cells took them; each piece must then have been read
  // with them.
  void keepExact(bool keep) {
    exact_ = keep;
    merged_.keepExact(keep);
  }

 private:
  const TilePieces* pieces_ = nullptr;
  MergedGrid merged_;
  DemSource source_;
  bool exact_ = false;
};

// One source of a tile, with its head.
struct DemTileSource {
  std::string path;
  bool zip = false;
  DemSourceHead head;
};

// Source number i, open and at its start; nullptr when it cannot be opened.
// The file stays its caller's.
using DemSourceOpener = std::function<std::FILE*(size_t source)>;

// The tile of the sources (all of one secondary mesh) on one thread: each
// source asked for once, its pieces read one after another. On bad input,
// false with the fault.
bool readDemTile(DemPieceReader& reader, DemTileAssembly& assembly,
                 const std::vector<DemTileSource>& sources, const DemSourceOpener& open,
                 const DemSource** tile, DemFault* fault);

#endif  // CONVERTER_GSI_TILE_ASSEMBLY_H_
