#include "mem_reader.h"

#include <cstring>

#include "mem_row.h"

bool decodeMemHeader(std::string_view line, MemHeader* header) {
  if (line.size() < kHeaderColumns || !isNumericField(line, 30, 57)) return false;
  header->southLat = dmsToDegrees(readFixedField(line, 30, 36));
  header->westLon = dmsToDegrees(readFixedField(line, 37, 43));
  header->northLat = dmsToDegrees(readFixedField(line, 44, 50));
  header->eastLon = dmsToDegrees(readFixedField(line, 51, 57));
  header->mapName = copyColumns(line, 59, 78);
  return true;
}

bool decodeMemRow(std::string_view line, int16_t* row) {
  return memRowDecoder()(line, row);
}

int readMemHeader(MemStream& stream, MemHeader* header) {
  std::string_view line;
  if (!stream.readLine(kHeaderColumns, &line) || !decodeMemHeader(line, header)) return 1;
  return 0;
}

int readMemGrid(MemStream& stream, ElevationGrid* grid, ExactElevations* exact) {
  const MemRowDecoder decodeRow = memRowDecoder();
  for (int r = 0; r < kGridSize; ++r) {
    std::string_view line;
    if (stream.takeLineOfLength(kDataLineColumns, &line)) {
      // A line feed among the bytes taken would have made the line short,
      // so invalid; columns 10-1009 can hold none when they decode.
      if (std::memchr(line.data(), '\n', 9) || !decodeRow(line, grid->samples[r])) return r + 2;
    } else if (!stream.readLine(kDataLineColumns, &line) || !decodeRow(line, grid->samples[r])) {
      return r + 2;
    }
    // The row decoded: its fields are digits and "-" in their columns.
    if (exact)
      for (int k = 0; k < kGridSize; ++k)
        exact->heights[r][k] = tenthsToExactMetres(readFixedField(line, 10 + 5 * k, 14 + 5 * k));
  }
  return 0;
}
