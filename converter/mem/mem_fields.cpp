/*
 * Reads numbers from fixed columns and converts them to degrees or metres; range and byte checks
 * are left to isNumericField.
 */
#include "mem_fields.h"

// The line must reach column `last`, which is not checked here.
int32_t readFixedField(std::string_view line, int first, int last) {
  uint32_t value = 0;  // unsigned, so that a wide field of junk wraps instead of overflowing
  bool negative = false;
  for (int column = first; column <= last; ++column) {
    // Bytes from 0x80 up count as negative on every platform, whether or not plain char is signed.
    signed char c = static_cast<signed char>(line[static_cast<size_t>(column - 1)]);
    if (c == '-')
      negative = true;
    else
      value = value * 10u + static_cast<uint32_t>(c - 48);
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string copyColumns(std::string_view line, int first, int last) {
  return std::string(
      line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

// 1393730 splits into 139, 37 and 30, giving 139.625. Division truncates toward zero, so all parts
// of a negative value keep its sign.
double dmsToDegrees(int32_t value) {
  int32_t degrees = value / 10000;
  int32_t minutes = (value / 100) % 100;
  int32_t seconds = value % 100;
  return (degrees + minutes / 60.0) + seconds / 3600.0;
}

int16_t tenthsToMetres(int32_t tenths) {
  // Tested first, since -9999 would otherwise round to -999.
  if (tenths == kNoData) return 0;
  return static_cast<int16_t>((tenths + 5) / 10);
}

float tenthsToExactMetres(int32_t tenths) {
  if (tenths == kNoData) return static_cast<float>(kNoData);
  return static_cast<float>(tenths / 10.0);
}

bool isNumericField(std::string_view line, int first, int last) {
  if (static_cast<size_t>(last) > line.size()) return false;
  for (int column = first; column <= last; ++column) {
    char c = line[static_cast<size_t>(column - 1)];
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}
