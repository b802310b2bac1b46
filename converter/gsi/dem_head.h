// What a GSI source is, from its beginning alone: a GML file up to its tuple
// list; a zip's central directory and each .xml member's beginning. That is
// enough to know its secondary mesh, to hold a zip to its rules (one product
// of one secondary mesh) and to rank its pieces, before any source is
// converted.
#ifndef CONVERTER_GSI_DEM_HEAD_H_
#define CONVERTER_GSI_DEM_HEAD_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "best_data.h"
#include "dem_fault.h"
#include "dem_piece.h"

// One piece as its beginning tells: a GML file or one zip member.
struct DemPiece {
  int member = -1;  // its entry among the zip's entries; -1 for a GML file
  std::string meshCode;
  std::string spacing;
  std::string surveyDate;
  int columns = 0, rows = 0;
  // A zip member's packed and inflated sizes together, what reading it whole
  // holds; 0 for a GML file, whose file's length tells.
  uint64_t memberBytes = 0;
};

struct DemSourceHead {
  std::string secondaryMesh;     // 6 digits
  std::vector<DemPiece> pieces;  // as listed: a zip's members in its order
};

DemPiece pieceOf(const GmlDem& dem, int member);

// Where a piece lies in its secondary mesh, and what ranks it: a tertiary
// mesh's grid at its place (row s from the south, column t from the west of
// mesh pppp-qr-st), a secondary mesh's grid over the whole.
PiecePlace placeOf(const DemPiece& piece);
int64_t cellsPerMeshOf(const DemPiece& piece);

// Whether a piece read whole is the one its head described: the same mesh,
// spacing and grid. (A devDate after the tuple list is seen by the whole
// read alone.)
bool isPieceLookedAt(const DemPiece& look, const GmlDem& dem);
// The same for a zip's member, read from entry `entry`.
bool isMemberLookedAt(const DemPiece& look, size_t entry, const GmlDem& dem);

// The head of a GML file or of a zip (`zip`), read from the file's start.
// On bad input, false with the fault, as the whole read gives it for the
// same fault.
bool readDemHead(DemPieceReader& reader, std::FILE* file, bool zip, const std::string& path,
                 DemSourceHead* head, DemFault* fault);

#endif  // CONVERTER_GSI_DEM_HEAD_H_
