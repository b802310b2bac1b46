/*
 * Flattens the planned tiles into one list of read steps, keeping tile order, and then scans that
 * list to find where each source is last needed.
 */
#include "decode_units.h"

std::vector<DecodeUnit> decodeUnitsOf(const std::vector<SourceMatch>& matches,
                                      const std::vector<PlannedTile>& tiles,
                                      std::vector<TilePieces>* gsiTiles) {
  std::vector<DecodeUnit> units;
  gsiTiles->assign(tiles.size(), TilePieces());
  for (size_t t = 0; t < tiles.size(); ++t) {
    const std::vector<size_t>& sources = tiles[t].sources;
    const size_t begin = units.size();
    DecodeUnit unit;
    unit.tile = t;
    // Stays in force for a .mem tile and for a tile without pieces; the piece loop overwrites it.
    unit.match = sources.front();
    if (matches[sources.front()].kind == SourceKind::kMem) {
      units.push_back(unit);
    } else {
      std::vector<const DemSourceHead*> heads;
      for (size_t i : sources) heads.push_back(&matches[i].head);
      TilePieces& pieces = (*gsiTiles)[t];
      pieces = listTilePieces(heads);
      unit.kind = UnitKind::kGsiPiece;
      for (const TilePiece& piece : pieces.pieces) {
        // `piece.source` counts within this tile's sources, not the matches: with sources {3, 4},
        // source 1 is match 4.
        unit.match = sources[piece.source];
        unit.piece = piece.piece;
        units.push_back(unit);
      }
      // A source known by no head still gets a unit, which finds why it is
      // no source.
      if (pieces.pieces.empty()) units.push_back(unit);
    }
    // Both branches add at least one unit, so `begin` is valid; a lone unit gets both flags.
    units[begin].firstOfTile = true;
    units.back().lastOfTile = true;
  }
  return units;
}

std::vector<size_t> lastUnitOfEachMatch(const std::vector<DecodeUnit>& units, size_t matches) {
  std::vector<size_t> last(matches, units.size());
  // Later units overwrite earlier ones, so a source shared by several tiles keeps its final
  // reader.
  for (size_t u = 0; u < units.size(); ++u) last[units[u].match] = u;
  return last;
}
