// For the tests: a piece as a head describes it, and a source's head of such
// pieces, without a file to read them from.
#ifndef CONVERTER_GSI_DEM_HEAD_TESTING_H_
#define CONVERTER_GSI_DEM_HEAD_TESTING_H_

#include <string>
#include <utility>
#include <vector>

#include "dem_head.h"

inline DemPiece lookedAtPiece(const std::string& mesh, const std::string& spacing, int member,
                              int columns, int rows, const std::string& date = "2016-10-01") {
  DemPiece p;
  p.member = member;
  p.meshCode = mesh;
  p.spacing = spacing;
  p.surveyDate = date;
  p.columns = columns;
  p.rows = rows;
  return p;
}

// The head of a source of these pieces (at least one), all of the first's
// secondary mesh.
inline DemSourceHead headOf(std::vector<DemPiece> pieces) {
  DemSourceHead head;
  head.secondaryMesh = pieces.front().meshCode.substr(0, kSecondaryMeshDigits);
  head.pieces = std::move(pieces);
  return head;
}

#endif  // CONVERTER_GSI_DEM_HEAD_TESTING_H_
