#include "dem_group.h"

#include <algorithm>

#include "dem_messages.h"
#include "mesh_code.h"

GroupOrder orderGroupPieces(const std::vector<const DemSourceHead*>& heads) {
  struct Ranked {
    PieceRank rank;
    GroupPiece piece;
  };
  std::vector<Ranked> ranked;
  for (size_t i = 0; i < heads.size(); ++i) {
    const std::vector<DemPiece>& pieces = heads[i]->pieces;
    for (size_t p = 0; p < pieces.size(); ++p) {
      Ranked one;
      one.rank.cellsPerMesh = cellsPerMeshOf(pieces[p]);
      one.rank.surveyDate = pieces[p].surveyDate;
      one.rank.listed = static_cast<int>(ranked.size());
      one.piece = GroupPiece{i, p};
      ranked.push_back(one);
    }
  }
  std::sort(ranked.begin(), ranked.end(),
            [](const Ranked& a, const Ranked& b) { return comesBefore(a.rank, b.rank); });
  GroupOrder order;
  for (const Ranked& one : ranked) order.pieces.push_back(one.piece);
  auto pieceAt = [&](const GroupPiece& at) -> const DemPiece& {
    return heads[at.source]->pieces[at.piece];
  };
  // Pieces that all lie in one tertiary mesh (a download extracted twice, a
  // 5 m and a 1 m file of one place) make that mesh's tile, as a lone piece
  // does: a tile of the whole secondary mesh would be 0 m nearly everywhere.
  order.mesh = pieceAt(order.pieces.front()).meshCode;
  for (const GroupPiece& at : order.pieces)
    if (pieceAt(at).meshCode != order.mesh || order.mesh.size() != kTertiaryMeshDigits)
      order.mesh = heads.front()->secondaryMesh;
  order.oneTertiaryMesh = order.mesh.size() == kTertiaryMeshDigits;
  for (const GroupPiece& at : order.pieces) {
    const PiecePlace place = placeInGroup(order, pieceAt(at));
    order.columns = std::max(order.columns, place.columnsPerMesh);
    order.rows = std::max(order.rows, place.rowsPerMesh);
  }
  return order;
}

PiecePlace placeInGroup(const GroupOrder& order, const DemPiece& piece) {
  return order.oneTertiaryMesh ? PiecePlace{piece.columns, piece.rows, 0, 0} : placeOf(piece);
}

void startDemGroup(const std::vector<const DemSourceHead*>& heads, const GroupOrder& order,
                   MergedGrid& merged, DemSource* group) {
  const GroupPiece& best = order.pieces.front();
  demMapName(order.mesh, heads[best.source]->pieces[best.piece].spacing, &group->mapName);
  meshExtentOf(order.mesh, &group->extent);
  // The tile of the group before is given back before this one's grid is made.
  group->tile = DemTile();
  merged.reset(order.columns, order.rows);
}

void layGroupPiece(const GroupOrder& order, bool best, const GmlDem& dem, MergedGrid& merged,
                   DemSource* group) {
  // A tertiary mesh's tile lies where its finest piece says, as that
  // piece's own tile would.
  if (order.oneTertiaryMesh && best) group->extent = dem.extent;
  // Placed as the file now says: the merge reads no cell outside the
  // piece's grid and tuples, whatever its head said.
  merged.lay(placeInGroup(order, pieceOf(dem, -1)), dem.columns, dem.rows, dem.start, dem.count,
             dem.heights.data(), kindsOf(dem), spacingCode(dem.spacing));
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
      const ZipEntry* entry = memberLookedAt(archive, piece);
      if (!entry) return invalidZip(source.path, gsi_msg::kDemChanged, fault);
      if (!reader.readMember(archive, *entry, DemReadMode::kWhole, source.path, fault))
        return false;
      if (!isPieceLookedAt(piece, reader.dem()))
        return invalidZip(source.path, gsi_msg::kDemChanged, fault);
    } else {
      std::rewind(file);
      if (!reader.readFile(file, DemReadMode::kWhole, source.path, fault)) return false;
      if (!isPieceLookedAt(piece, reader.dem()))
        return invalidDem(source.path, gsi_msg::kDemChanged, fault);
    }
    layGroupPiece(order, &ranked == &order.pieces.front(), reader.dem(), merged, group);
  }
  merged.finish(&group->tile);
  return true;
}

const ZipEntry* memberLookedAt(const ZipArchive& archive, const DemPiece& piece) {
  // A zip that lost members since its head was read has no such entry.
  const size_t member = static_cast<size_t>(piece.member);
  return member < archive.entries().size() ? &archive.entries()[member] : nullptr;
}
