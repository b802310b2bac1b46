/*
 * Plans a tile from its sources' heads, reads each piece again in full and puts it into one grid.
 * listTilePieces settles the order, mesh, grid size and way of laying before any heights are read.
 * readDemTile then opens each source when its first piece is due, has readTilePiece compare the
 * piece with its head, and passes the reader's dem to DemTileAssembly. The assembly must be called
 * as start, lay for each piece in the listed order, then finish.
 */
#include "tile_assembly.h"

#include <algorithm>

#include "dem_messages.h"
#include "dem_names.h"
#include "mesh_code.h"

namespace {

// A group's pieces best first; a lone source's as listed, where no two
// overlap (its zip's rules) and a damaged member is found in the order of
// the zip.
std::vector<TilePiece> piecesInReadingOrder(const std::vector<const DemSourceHead*>& heads) {
  std::vector<PieceRank> ranks;
  std::vector<TilePiece> listed;
  for (size_t i = 0; i < heads.size(); ++i) {
    const std::vector<DemPiece>& pieces = heads[i]->pieces;
    for (size_t p = 0; p < pieces.size(); ++p) {
      PieceRank rank;
      rank.cellsPerMesh = cellsPerMeshOf(pieces[p]);
      rank.surveyDate = pieces[p].surveyDate;
      // Taken before the push below, so it is this piece's own index in both lists.
      rank.listed = static_cast<int>(listed.size());
      ranks.push_back(rank);
      listed.push_back(TilePiece{i, p});
    }
  }
  if (heads.size() == 1) return listed;
  std::vector<TilePiece> order;
  // The indexes point into listed, which runs parallel to ranks. With a 10 m file as source 0 and
  // a zip of two 5 m pieces as source 1, the order 2, 1, 0 gives {1,1}, {1,0}, {0,0}.
  for (size_t i : orderBestFirst(ranks)) order.push_back(listed[i]);
  return order;
}

}  // namespace

TilePieces listTilePieces(const std::vector<const DemSourceHead*>& heads) {
  TilePieces tile;
  tile.pieces = piecesInReadingOrder(heads);
  if (tile.pieces.empty()) return tile;
  auto pieceAt = [&](const TilePiece& at) -> const DemPiece& {
    return heads[at.source]->pieces[at.piece];
  };
  const DemPiece& first = pieceAt(tile.pieces.front());
  tile.mesh = first.meshCode;
  // One piece of another mesh, or a first piece that is itself secondary, cuts the code to six
  // digits: 52387400 beside 52387401 makes 523874. Once cut it stays cut.
  for (const TilePiece& at : tile.pieces)
    if (pieceAt(at).meshCode != tile.mesh || tile.mesh.size() != kTertiaryMeshDigits)
      tile.mesh = first.meshCode.substr(0, kSecondaryMeshDigits);
  // Must be set before the loops below, since placeInTile reads it.
  tile.oneTertiaryMesh = tile.mesh.size() == kTertiaryMeshDigits;
  // The finest piece sets the grid: beside a 10 m file of 1125 columns, a 5 m tertiary piece of
  // 225 counts as 2250 for the secondary mesh.
  for (const TilePiece& at : tile.pieces) {
    const PiecePlace place = placeInTile(tile, pieceAt(at));
    tile.columns = std::max(tile.columns, place.columnsPerMesh);
    tile.rows = std::max(tile.rows, place.rowsPerMesh);
  }
  // Pieces of the tile's own grid in meshes of their own (a zip's tertiary
  // members, tertiary files side by side) each fill their place alone.
  std::vector<std::string> meshes;
  bool ownPlaces = true;
  // Needs the final columns and rows, hence a second pass. A coarser piece fails the comparison
  // and makes the tile a merged one.
  for (const TilePiece& at : tile.pieces) {
    const PiecePlace place = placeInTile(tile, pieceAt(at));
    ownPlaces = ownPlaces && place.columnsPerMesh == tile.columns && place.rowsPerMesh == tile.rows;
    meshes.push_back(pieceAt(at).meshCode);
  }
  // Sorting brings equal codes together, which is what adjacent_find looks for; the same mesh
  // twice must be merged.
  std::sort(meshes.begin(), meshes.end());
  ownPlaces = ownPlaces && std::adjacent_find(meshes.begin(), meshes.end()) == meshes.end();
  tile.laying = tile.pieces.size() == 1 ? TileLaying::kWhole
                : ownPlaces             ? TileLaying::kPlaced
                                        : TileLaying::kMerged;
  demMapName(tile.mesh, first.spacing, &tile.mapName);
  meshExtentOf(tile.mesh, &tile.extent);
  return tile;
}

// In a tile of one tertiary mesh each piece starts at row 0, column 0 and its own grid is the
// whole mesh.
PiecePlace placeInTile(const TilePieces& tile, const DemPiece& piece) {
  return tile.oneTertiaryMesh ? PiecePlace{piece.columns, piece.rows, 0, 0} : placeOf(piece);
}

void OpenDemSource::open(std::FILE* source, bool isZip) {
  file = source;
  zip = isZip;
  if (!file || !zip) return;
  archiveRead = archive.open(file, &archiveFault);
  // Counted by the same name test for the whole directory, to be held against the number of pieces
  // in the head.
  if (archiveRead)
    for (const ZipEntry& entry : archive.entries()) xmlMembers += isDemMemberName(entry.name);
}

bool readTilePiece(DemPieceReader& reader, const OpenDemSource& source, const std::string& path,
                   const DemSourceHead& head, size_t piece, DemFault* fault) {
  // Null when the head has no such piece; the read still goes ahead, to find the fault.
  const DemPiece* look = piece < head.pieces.size() ? &head.pieces[piece] : nullptr;
  if (!source.zip) {
    std::rewind(source.file);
    if (!reader.readFile(source.file, DemReadMode::kWhole, path, fault)) return false;
    // A file that reads well although its head had no piece has changed too.
    if (!look || !isPieceLookedAt(*look, reader.dem()))
      return invalidDem(path, gsi_msg::kDemChanged, fault);
    return true;
  }
  // The checks run from the directory's own fault to a missing member to a changed zip, so the
  // first reason that applies is the one reported.
  if (!source.archiveRead) return invalidZip(path, source.archiveFault, fault);
  if (source.xmlMembers == 0) return invalidZip(path, gsi_msg::kZipNoXmlMember, fault);
  // Members other than the look found: the zip was changed in between.
  const ZipEntry* entry = look && source.xmlMembers == head.pieces.size()
                              ? memberLookedAt(source.archive, *look)
                              : nullptr;
  if (!entry) return invalidZip(path, gsi_msg::kDemChanged, fault);
  if (!reader.readMember(source.archive, *entry, DemReadMode::kWhole, path, fault)) return false;
  // look cannot be null here, as an entry is only sought when there is one.
  if (!isPieceLookedAt(*look, reader.dem())) return invalidZip(path, gsi_msg::kDemChanged, fault);
  return true;
}

// Keeps a pointer to pieces, which lay and finish follow. keepExact must be set earlier, because
// the grid is reset with it here. A whole tile needs no grid, as lay takes over the piece's.
void DemTileAssembly::start(const TilePieces& pieces) {
  pieces_ = &pieces;
  source_.mapName = pieces.mapName;
  source_.extent = pieces.extent;
  switch (pieces.laying) {
    case TileLaying::kWhole:
      break;
    case TileLaying::kPlaced:
      source_.tile.reset(pieces.columns, pieces.rows, exact_);
      break;
    case TileLaying::kMerged:
      // The tile before is given back before this one's grid is made: a 1 m
      // group's grid is some 250 MB.
      source_.tile = DemTile();
      merged_.reset(pieces.columns, pieces.rows);
      break;
  }
}

void DemTileAssembly::lay(GmlDem& dem) {
  // Placed as the file now says, which its head said: no cell outside the
  // piece's grid and tuples is read.
  const uint8_t* kinds = kindsOf(dem);
  switch (pieces_->laying) {
    case TileLaying::kWhole:
      source_.tile.take(dem.columns, dem.rows, dem.start, dem.count, &dem.heights, kinds,
                        exact_ ? &dem.exact : nullptr);
      break;
    case TileLaying::kPlaced: {
      // The place comes from the dem just read, with the tile's mesh deciding whether it is
      // offset.
      const PiecePlace place = placeInTile(*pieces_, pieceOf(dem, -1));
      source_.tile.place(place.row0, place.column0, dem.columns, dem.start, dem.count,
                         dem.heights.data(), kinds, exact_ ? dem.exact.data() : nullptr);
      break;
    }
    case TileLaying::kMerged:
      merged_.lay(placeInTile(*pieces_, pieceOf(dem, -1)), dem.columns, dem.rows, dem.start,
                  dem.count, dem.heights.data(), kinds, spacingCode(dem.spacing),
                  exact_ ? dem.exact.data() : nullptr);
      break;
  }
}

// The result is the assembly's own source_, which the next start overwrites, so the caller must be
// done with it or copy it by then.
DemSource& DemTileAssembly::finish() {
  if (pieces_->laying == TileLaying::kMerged)
    merged_.finish(&source_.tile);
  else
    source_.tile.fillInlandWater();
  return source_;
}

bool readDemTile(DemPieceReader& reader, DemTileAssembly& assembly,
                 const std::vector<DemTileSource>& sources, const DemSourceOpener& open,
                 const DemSource** tile, DemFault* fault) {
  std::vector<const DemSourceHead*> heads;
  for (const DemTileSource& source : sources) heads.push_back(&source.head);
  const TilePieces pieces = listTilePieces(heads);
  // A source no look could tell is read to find why.
  std::vector<TilePiece> order = pieces.pieces;
  // Piece 0 of an empty head gives readTilePiece no look, so it ends in a fault and nothing is
  // laid. There must be at least one source.
  if (order.empty()) order.push_back(TilePiece{0, 0});
  std::vector<OpenDemSource> opened(sources.size());
  std::vector<bool> asked(sources.size(), false);
  assembly.start(pieces);
  for (const TilePiece& at : order) {
    const DemTileSource& source = sources[at.source];
    // Best-first order can leave a source and come back to it, as in {1,1}, {0,0}, {1,0}; the open
    // file and its directory are then used again.
    if (!asked[at.source]) {
      asked[at.source] = true;
      opened[at.source].open(open(at.source), source.zip);
    }
    if (!opened[at.source].file) {
      *fault = DemFault{DemFaultKind::kUnopened, source.path, ""};
      return false;
    }
    if (!readTilePiece(reader, opened[at.source], source.path, source.head, at.piece, fault))
      return false;
    // Lay before the next read, which fills the same reader.dem().
    assembly.lay(reader.dem());
  }
  *tile = &assembly.finish();
  return true;
}
