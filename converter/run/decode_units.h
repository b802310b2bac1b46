// The planned tiles as the pieces of work that can be read and decoded each
// on its own, in exactly the order in which one thread reads them: a .mem
// tile is one unit, a GSI tile one per piece in its reading order
// (tile_assembly.h: a lone source's pieces as listed, a group's best
// first). The units of one tile stand together, so that the tile is
// complete at its last unit.
#ifndef CONVERTER_DECODE_UNITS_H_
#define CONVERTER_DECODE_UNITS_H_

#include <cstddef>
#include <vector>

#include "gsi/tile_assembly.h"
#include "source_pattern.h"
#include "source_plan.h"

enum class UnitKind {
  kMem,       // a .mem source whole
  kGsiPiece,  // a piece of a GSI tile: a GML file or a zip member
};

struct DecodeUnit {
  UnitKind kind = UnitKind::kMem;
  size_t tile = 0;   // among the planned tiles
  size_t match = 0;  // the source it reads
  size_t piece = 0;  // among the source's head's pieces
  bool firstOfTile = false;
  bool lastOfTile = false;
};

// The units of the tiles, and in `gsiTiles` each tile's pieces as its units
// read them (none for a .mem tile), for the tile to be laid by.
std::vector<DecodeUnit> decodeUnitsOf(const std::vector<SourceMatch>& matches,
                                      const std::vector<PlannedTile>& tiles,
                                      std::vector<TilePieces>* gsiTiles);

// For each match, the last unit that reads it (or the number of units when
// none does): once that unit is consumed, the source may be closed.
std::vector<size_t> lastUnitOfEachMatch(const std::vector<DecodeUnit>& units, size_t matches);

#endif  // CONVERTER_DECODE_UNITS_H_
