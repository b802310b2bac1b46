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

#include "dem_piece.h"
#include "mesh_code.h"
#include "words/dem_fault.h"
#include "zip_reader.h"

// One piece as its beginning tells: a GML file or one zip member.
struct DemPiece {
  int member = -1;  // its entry among the zip's entries; -1 for a GML file
  std::string meshCode;
  std::string spacing;
  std::string surveyDate;
  int columns = 0, rows = 0;
};

struct DemSourceHead {
  std::string secondaryMesh;     // 6 digits
  std::vector<DemPiece> pieces;  // as listed: a zip's members in its order
};

DemPiece pieceOf(const GmlDem& dem, int member);

// Where a piece's grid lies in its secondary mesh, counted in the piece's
// own cells: the mesh is columnsPerMesh x rowsPerMesh of them, and the
// piece's north-west cell is at (row0 from the north, column0 from the west).
// A secondary-mesh file lies at (0, 0) of its own grid; a tertiary one of
// mesh pppp-qr-st at ((9 - s) x rows, t x columns) of a grid ten times its
// own each way.
struct PiecePlace {
  int columnsPerMesh = 0, rowsPerMesh = 0;
  int row0 = 0, column0 = 0;
};

// Where a piece lies in its secondary mesh, and what ranks it: a tertiary
// mesh's grid at its place (row s from the south, column t from the west of
// mesh pppp-qr-st), a secondary mesh's grid over the whole.
PiecePlace placeOf(const DemPiece& piece);
int64_t cellsPerMeshOf(const DemPiece& piece);

// Whether a piece read whole is the one its head described: the same mesh,
// spacing and grid. (A devDate after the tuple list is seen by the whole
// read alone.)
bool isPieceLookedAt(const DemPiece& look, const GmlDem& dem);

// The zip's entry of a piece, as its head found it; null when the zip has no
// such entry any more, or the entry is no .xml member now.
const ZipEntry* memberLookedAt(const ZipArchive& archive, const DemPiece& piece);

// What a zip's .xml members keep together, each refusal the reason of an
// "invalid zip file" message: one secondary-mesh member alone, or tertiary
// meshes of one secondary mesh, of one grid size and spacing, each once.
// The head holds a zip to them; what is read whole later is held to the
// head (isPieceLookedAt).
class ZipMemberRules {
 public:
  explicit ZipMemberRules(size_t xmlMembers) : members_(xmlMembers) {}
  // Whether the next member, read as far as its grid size, keeps them with
  // those before it; false with the reason otherwise.
  bool admit(const GmlDem& dem, std::string* reason);

 private:
  size_t members_;
  std::string secondary_, spacing_;
  int columns_ = 0, rows_ = 0;
  bool placed_[kTertiaryPerSide * kTertiaryPerSide] = {};  // tertiary meshes seen
};

// The head of a GML file or of a zip (`zip`), read from the file's start.
// On bad input, false with the fault, as the whole read gives it for the
// same fault.
bool readDemHead(DemPieceReader& reader, std::FILE* file, bool zip, const std::string& path,
                 DemSourceHead* head, DemFault* fault);

#endif  // CONVERTER_GSI_DEM_HEAD_H_
