#include "dem_group.h"

#include <algorithm>

#include "dem_messages.h"
#include "mesh_code.h"

bool readDemGroup(DemPieceReader& reader, MergedGrid& merged,
                  const std::vector<DemGroupSource>& sources, const DemGroupOpener& open,
                  DemSource* group, DemFault* fault) {
  struct Ranked {
    PieceRank rank;
    size_t source;
    const DemPiece* piece;
  };
  std::vector<Ranked> pieces;
  for (size_t i = 0; i < sources.size(); ++i) {
    for (const DemPiece& piece : sources[i].head.pieces) {
      Ranked ranked;
      ranked.rank.cellsPerMesh = cellsPerMeshOf(piece);
      ranked.rank.surveyDate = piece.surveyDate;
      ranked.rank.listed = static_cast<int>(pieces.size());
      ranked.source = i;
      ranked.piece = &piece;
      pieces.push_back(ranked);
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Ranked& a, const Ranked& b) { return comesBefore(a.rank, b.rank); });
  // Pieces that all lie in one tertiary mesh (a download extracted twice, a
  // 5 m and a 1 m file of one place) make that mesh's tile, as a lone piece
  // does: a tile of the whole secondary mesh would be 0 m nearly everywhere.
  std::string mesh = pieces.front().piece->meshCode;
  for (const Ranked& ranked : pieces)
    if (ranked.piece->meshCode != mesh || mesh.size() != kTertiaryMeshDigits)
      mesh = sources.front().head.secondaryMesh;
  const bool oneTertiaryMesh = mesh.size() == kTertiaryMeshDigits;
  auto placeIn = [&](const DemPiece& piece) {
    return oneTertiaryMesh ? PiecePlace{piece.columns, piece.rows, 0, 0} : placeOf(piece);
  };
  int columns = 0, rows = 0;
  for (const Ranked& ranked : pieces) {
    const PiecePlace place = placeIn(*ranked.piece);
    columns = std::max(columns, place.columnsPerMesh);
    rows = std::max(rows, place.rowsPerMesh);
  }
  demMapName(mesh, pieces.front().piece->spacing, &group->mapName);
  meshExtentOf(mesh, &group->extent);
  // The tile of the group before is given back before this one's grid is made.
  group->tile = DemTile();
  merged.reset(columns, rows);

  std::FILE* file = nullptr;
  size_t opened = sources.size();
  ZipArchive archive;
  std::string reason;
  for (const Ranked& ranked : pieces) {
    const DemGroupSource& source = sources[ranked.source];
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
      // A zip that lost members since its head was read has no such entry.
      const size_t member = static_cast<size_t>(ranked.piece->member);
      if (member >= archive.entries().size())
        return invalidZip(source.path, gsi_msg::kDemChanged, fault);
      const ZipEntry& entry = archive.entries()[member];
      if (!reader.readMember(archive, entry, DemReadMode::kWhole, source.path, fault)) return false;
      if (!isPieceLookedAt(*ranked.piece, reader.dem()))
        return invalidZip(source.path, gsi_msg::kDemChanged, fault);
    } else {
      std::rewind(file);
      if (!reader.readFile(file, DemReadMode::kWhole, source.path, fault)) return false;
      if (!isPieceLookedAt(*ranked.piece, reader.dem()))
        return invalidDem(source.path, gsi_msg::kDemChanged, fault);
    }
    // Placed as the file now says: the merge reads no cell outside the
    // piece's grid and tuples, whatever its head said.
    const GmlDem& dem = reader.dem();
    // A tertiary mesh's tile lies where its finest piece says, as that
    // piece's own tile would.
    if (oneTertiaryMesh && &ranked == &pieces.front()) group->extent = dem.extent;
    merged.lay(placeIn(pieceOf(dem, -1)), dem.columns, dem.rows, dem.start, dem.count,
               dem.heights.data(), kindsOf(dem));
  }
  merged.finish(&group->tile);
  return true;
}
