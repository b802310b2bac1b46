#include "decode_units.h"

#include <algorithm>

#include "gsi/dem_group.h"

std::vector<DecodeUnit> decodeUnitsOf(const std::vector<SourceMatch>& matches,
                                      const std::vector<PlannedTile>& tiles) {
  std::vector<DecodeUnit> units;
  for (size_t t = 0; t < tiles.size(); ++t) {
    const std::vector<size_t>& sources = tiles[t].sources;
    const SourceMatch& first = matches[sources.front()];
    const size_t begin = units.size();
    DecodeUnit unit;
    unit.tile = t;
    unit.match = sources.front();
    if (first.kind == SourceKind::kMem) {
      units.push_back(unit);
    } else if (sources.size() == 1 && first.kind == SourceKind::kGml) {
      unit.kind = UnitKind::kGmlFile;
      units.push_back(unit);
    } else if (sources.size() == 1) {
      unit.kind = UnitKind::kZipMember;
      // A zip known by no head still gets a unit, which finds why it is
      // no source.
      const size_t members = std::max<size_t>(first.head.pieces.size(), 1);
      for (size_t p = 0; p < members; ++p) {
        unit.piece = p;
        units.push_back(unit);
      }
    } else {
      std::vector<const DemSourceHead*> heads;
      for (size_t i : sources) heads.push_back(&matches[i].head);
      unit.kind = UnitKind::kGroupPiece;
      for (const GroupPiece& piece : orderGroupPieces(heads).pieces) {
        unit.match = sources[piece.source];
        unit.piece = piece.piece;
        units.push_back(unit);
      }
    }
    units[begin].firstOfTile = true;
    units.back().lastOfTile = true;
  }
  return units;
}

std::vector<size_t> lastUnitOfEachMatch(const std::vector<DecodeUnit>& units, size_t matches) {
  std::vector<size_t> last(matches, units.size());
  for (size_t u = 0; u < units.size(); ++u) last[units[u].match] = u;
  return last;
}
