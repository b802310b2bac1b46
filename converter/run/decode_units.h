// The planned tiles as the pieces of work that can be read and decoded each
// on its own, in exactly the order in which one thread reads them: a .mem
// tile is one unit, a lone GML file one, a lone zip one per .xml member in
// its directory's order, a group one per piece, best first. The units of one
// tile stand together, so that the tile is complete at its last unit.
#ifndef CONVERTER_DECODE_UNITS_H_
#define CONVERTER_DECODE_UNITS_H_

#include <cstddef>
#include <vector>

#include "source_pattern.h"
#include "source_plan.h"

enum class UnitKind {
  kMem,         // a .mem source whole
  kGmlFile,     // a GML file that is a tile of its own, whole
  kZipMember,   // a member of a zip that is a tile of its own
  kGroupPiece,  // a piece of a group, a GML file or a zip member
};

struct DecodeUnit {
  UnitKind kind = UnitKind::kMem;
  size_t tile = 0;   // among the planned tiles
  size_t match = 0;  // the source it reads
  size_t piece = 0;  // among the source's head's pieces (a zip's members)
  bool firstOfTile = false;
  bool lastOfTile = false;
};

std::vector<DecodeUnit> decodeUnitsOf(const std::vector<SourceMatch>& matches,
                                      const std::vector<PlannedTile>& tiles);

// For each match, the last unit that reads it (or the number of units when
// none does): once that unit is consumed, the source may be closed.
std::vector<size_t> lastUnitOfEachMatch(const std::vector<DecodeUnit>& units, size_t matches);

#endif  // CONVERTER_DECODE_UNITS_H_
