// The mesh codes of the GSI's standard grid square system, which name the
// area of every DEM file:
//   primary    pppp      40' of latitude by 1 degree of longitude: south
//                        edge pp / 1.5 degrees, west edge 100 + last two
//                        digits degrees
//   secondary  pppp qr   an 8 x 8 division, 5' by 7'30": row q from the
//                        south, column r from the west, 0-7
//   tertiary   pppp qr st  a 10 x 10 division of that, 30" by 45": row s
//                        from the south, column t from the west, 0-9
#ifndef CONVERTER_GSI_MESH_CODE_H_
#define CONVERTER_GSI_MESH_CODE_H_

#include <string>
#include <string_view>

#include "words/edges.h"

inline constexpr size_t kSecondaryMeshDigits = 6;
inline constexpr size_t kTertiaryMeshDigits = 8;
inline constexpr int kTertiaryPerSide = 10;  // tertiary meshes a secondary one has each way

// The edges of a secondary or tertiary mesh. Latitudes are counted in 30"
// steps (1/120 degree) and longitudes in 45" steps (1/80 degree), so each
// edge is one division of two whole numbers: the double nearest the exact
// edge, the same for the two meshes that share it. False when the code is
// no such mesh (not 6 or 8 digits, a secondary digit above 7).
bool meshExtentOf(std::string_view code, Edges* extent);

// Where a tertiary mesh lies in its secondary mesh: "52387409" is row 0
// (from the south) and column 9 (from the west). The code must be 8 digits.
struct TertiaryPlace {
  int row, column;
};
TertiaryPlace tertiaryPlaceOf(std::string_view code);

// "52387400" -> "5238-74-00", "392676" -> "3926-76", as GSI file names
// write them.
std::string dashedMeshCode(std::string_view code);

#endif  // CONVERTER_GSI_MESH_CODE_H_
