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
