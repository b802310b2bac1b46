// The GSI sources of one secondary mesh in one run, read into one tile, best
// data first (best_data.h). Each source's head (dem_head.h) is known before
// any source is converted.
#ifndef CONVERTER_GSI_DEM_GROUP_H_
#define CONVERTER_GSI_DEM_GROUP_H_

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "best_data.h"
#include "dem_fault.h"
#include "dem_head.h"
#include "dem_piece.h"
#include "dem_source.h"

// One source of a group, with its head.
struct DemGroupSource {
  std::string path;
  bool zip = false;
  DemSourceHead head;
};

// One piece of a group: piece `piece` of source `source`'s head.
struct GroupPiece {
  size_t source = 0;
  size_t piece = 0;
};

// The pieces of a group's sources (their heads, in the order listed), best
// first, and the tile they make: of the whole secondary mesh, or of one
// tertiary mesh when every piece lies in that one (a download extracted
// twice, a 5 m and a 1 m file of one place), at the finest grid among them.
struct GroupOrder {
  std::vector<GroupPiece> pieces;
  std::string mesh;  // the tile's mesh code
  bool oneTertiaryMesh = false;
  int columns = 0, rows = 0;
};
GroupOrder orderGroupPieces(const std::vector<const DemSourceHead*>& heads);

// Where a piece lies in the group's tile.
PiecePlace placeInGroup(const GroupOrder& order, const DemPiece& piece);

// Names the group's tile after its mesh and its best piece's spacing, gives
// it the mesh's extent, and readies `merged` for the pieces, the memory of
// the group's tile before given back first.
void startDemGroup(const std::vector<const DemSourceHead*>& heads, const GroupOrder& order,
                   MergedGrid& merged, DemSource* group);

// Lays the next piece of the group, read whole, into `merged` (`best`: the
// first of the order).
void layGroupPiece(const GroupOrder& order, bool best, const GmlDem& dem, MergedGrid& merged,
                   DemSource* group);

// The zip's entry of a piece, as its head found it; null when the zip has no
// such entry any more.
const ZipEntry* memberLookedAt(const ZipArchive& archive, const DemPiece& piece);

// Source number i of the group, open and at its start; nullptr when it
// cannot be opened. The file stays its caller's.
using DemGroupOpener = std::function<std::FILE*(size_t source)>;

// Reads every piece of the sources (all of one secondary mesh), best first,
// into one tile of the whole secondary mesh at the finest grid among them,
// named after that mesh and that grid's spacing; pieces that all lie in one
// tertiary mesh make that tertiary mesh's tile instead, as a lone piece does. Each source is asked
// for once, its pieces read one after another. `merged` keeps its memory for the next group. On bad
// input, false with the fault.
bool readDemGroup(DemPieceReader& reader, MergedGrid& merged,
                  const std::vector<DemGroupSource>& sources, const DemGroupOpener& open,
                  DemSource* group, DemFault* fault);

#endif  // CONVERTER_GSI_DEM_GROUP_H_
