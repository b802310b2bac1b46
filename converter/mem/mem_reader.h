// Reading the 50 m grid elevation files (".mem").
//
// Record layout, columns 1-based and inclusive:
//   line 1 (header)   30-36 south latitude   DDDMMSS, Tokyo datum
//                     37-43 west longitude   DDDMMSS
//                     44-50 north latitude   DDDMMSS
//                     51-57 east longitude   DDDMMSS
//                     59-78 map name, 20 bytes (Shift-JIS, blank padded)
//   lines 2-201       one grid row each, northernmost first:
//                     1-9 mesh code and record number (not read),
//                     10+5k..14+5k sample k (k = 0 westernmost), tenths of a
//                     metre, "-9999" for no data
// Lines end in CR LF or LF; anything after line 201 or after the last column
// read is never looked at.
//
// Nothing is ever decoded from a byte that the file did not supply: a short
// header, a short data line, missing lines or a byte other than a digit or
// "-" in a field that is read make the file invalid, with the line number.
#ifndef CONVERTER_MEM_MEM_READER_H_
#define CONVERTER_MEM_MEM_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "mem_fields.h"
#include "mem_stream.h"

struct MemHeader {
  double southLat = 0;
  double westLon = 0;
  double northLat = 0;
  double eastLon = 0;
  std::string mapName;  // always the 20 bytes of columns 59-78
};

// Row 0 is the first data line (the northern row), column 0 the western
// sample; elevations in whole metres, no data as 0.
struct ElevationGrid {
  int16_t samples[kGridSize][kGridSize];
};

// The same grid's heights as written (tenthsToExactMetres), -9999 for no
// data: read only for the GeoTIFFs.
struct ExactElevations {
  float heights[kGridSize][kGridSize];
};

// One line of the header or of the grid, decoded. False when the line is too
// short or a field holds another byte.
bool decodeMemHeader(std::string_view line, MemHeader* header);
bool decodeMemRow(std::string_view line, int16_t* row);

// Both return 0 on success, else the 1-based line number that is missing or
// malformed.
int readMemHeader(MemStream& stream, MemHeader* header);
// With `exact`, each row's exact heights too.
int readMemGrid(MemStream& stream, ElevationGrid* grid, ExactElevations* exact = nullptr);

#endif  // CONVERTER_MEM_MEM_READER_H_
