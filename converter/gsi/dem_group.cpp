#include "dem_group.h"

#include <algorithm>

#include "mesh_code.h"

GroupOrder orderGroupPieces(const std::vector<const DemSourceHead*>& heads) {
  struct Ranked {
    PieceRank rank;
    GroupPiece piece;
  };
  std::vector<Ranked> ranked;
  GroupOrder order;
  for (size_t i = 0; i < heads.size(); ++i) {
    const std::vector<DemPiece>& pieces = heads[i]->pieces;
    for (size_t p = 0; p < pieces.size(); ++p) {
      Ranked one;
      one.rank.cellsPerMesh = cellsPerMeshOf(pieces[p]);
      one.rank.surveyDate = pieces[p].surveyDate;
      one.rank.listed = static_cast<int>(ranked.size());
      one.piece = GroupPiece{i, p};
      ranked.push_back(one);
      const PiecePlace place = placeOf(pieces[p]);
      order.columns = std::max(order.columns, place.columnsPerMesh);
      order.rows = std::max(order.rows, place.rowsPerMesh);
    }
  }
  std::sort(ranked.begin(), ranked.end(),
            [](const Ranked& a, const Ranked& b) { return comesBefore(a.rank, b.rank); });
  for (const Ranked& one : ranked) order.pieces.push_back(one.piece);
  return order;
}

void startDemGroup(const std::vector<const DemSourceHead*>& heads, const GroupOrder& order,
                   MergedGrid& merged, DemSource* group) {
  const std::string& secondary = heads.front()->secondaryMesh;
  const GroupPiece& best = order.pieces.front();
  demMapName(secondary, heads[best.source]->pieces[best.piece].spacing, &group->mapName);
  meshExtentOf(secondary, &group->extent);
  // The tile of the group before is given back before this one's grid is made.
  group->tile = DemTile();
  merged.reset(order.columns, order.rows);
}

bool readDemGroup(DemPieceReader& reader, MergedGrid& merged,
                  const std::vector<DemGroupSource>& sources, const DemGroupOpener& open,
                  DemSource* group, DemFault* fault) {
  std::vector<const DemSourceHead*> heads;
  for (const DemGroupSource& source : sources) heads.push_back(&source.head);
  const GroupOrder order = orderGroupPieces(heads);
  startDemGroup(heads, order, merged, group);

  std::FILE* file = nullptr;
  size_t opened = sources.size();
  ZipArchive archive;
  std::string reason;
  for (const GroupPiece& ranked : order.pieces) {
    const DemGroupSource& source = sources[ranked.source];
    const DemPiece& piece = source.head.pieces[ranked.piece];
    if (ranked.source != opened) {
      file = open(ranked.source);
      opened = ranked.source;
      if (!file) {
        *fault = DemFault{DemFaultKind::kUnopened, source.path, ""};
        return false;
      }
      if (source.zip && !archive.open(file, &reason)) return invalidZip(source.path, reason, fault);
    }
    if (source.zip) {
      const ZipEntry& entry = archive.entries()[static_cast<size_t>(piece.member)];
      if (!reader.readMember(archive, entry, DemReadMode::kWhole, source.path, fault)) return false;
    } else {
      std::rewind(file);
      if (!reader.readFile(file, DemReadMode::kWhole, source.path, fault)) return false;
    }
    // Placed as the file now says: the merge reads no cell outside the
    // piece's grid and tuples, whatever its head said.
    const GmlDem& dem = reader.dem();
    merged.lay(placeOf(pieceOf(dem, -1)), dem.columns, dem.rows, dem.start, dem.count,
               dem.heights.data(), kindsOf(dem));
  }
  merged.finish(&group->tile);
  return true;
}
