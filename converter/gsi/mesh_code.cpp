/*
 * Turns the digits of a mesh code into edges in degrees, a row and column, or a dashed name.
 * meshExtentOf checks length and digits before it uses them, and takes the last two digits through
 * tertiaryPlaceOf. The other functions check nothing, so their callers must pass a well-formed
 * code.
 */
#include "mesh_code.h"

namespace {

int digitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool meshExtentOf(std::string_view code, Edges* extent) {
  if (code.size() != kSecondaryMeshDigits && code.size() != kTertiaryMeshDigits) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  if (code[4] > '7' || code[5] > '7') return false;
  const bool tertiary = code.size() == kTertiaryMeshDigits;
  // 30" steps of latitude: a primary mesh is 80, a secondary 10, a tertiary 1.
  int south = 80 * digitsValue(code.substr(0, 2)) + 10 * (code[4] - '0');
  // 45" steps of longitude: a primary mesh is 80, a secondary 10, a tertiary 1.
  int west = 80 * (100 + digitsValue(code.substr(2, 2))) + 10 * (code[5] - '0');
  if (tertiary) {
    const TertiaryPlace place = tertiaryPlaceOf(code);
    south += place.row;
    west += place.column;
  }
  const int span = tertiary ? 1 : 10;
  // 52387400 gives south 80 * 52 + 10 * 7 + 0 = 4230, so 35.25, and west 80 * 138 + 10 * 4 + 0 =
  // 11080, so 138.5.
  extent->south = south / 120.0;
  extent->north = (south + span) / 120.0;
  extent->west = west / 80.0;
  extent->east = (west + span) / 80.0;
  return true;
}

TertiaryPlace tertiaryPlaceOf(std::string_view code) {
  return TertiaryPlace{code[6] - '0', code[7] - '0'};
}

std::string dashedMeshCode(std::string_view code) {
  std::string dashed(code.substr(0, 4));
  for (size_t i = 4; i + 2 <= code.size(); i += 2) {
    dashed += '-';
    dashed += code.substr(i, 2);
  }
  return dashed;
}
