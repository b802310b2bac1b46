// What one tuple of a GML tuple list says of its cell: the readers' word for
// it, and what the tile keeps of it (a value, none, or inland water waiting to
// be filled from its shores).
#ifndef CONVERTER_GSI_CELL_KIND_H_
#define CONVERTER_GSI_CELL_KIND_H_

#include <cstdint>

enum CellKind : uint8_t {
  kCellValue = 0,
  kCellNoValue = 1,
  kCellInlandNoValue = 2,  // inland water (lakes, wide rivers) without value
  kCellSeaNoValue = 3,     // the sea without value: no value, and never filled
};

#endif  // CONVERTER_GSI_CELL_KIND_H_
