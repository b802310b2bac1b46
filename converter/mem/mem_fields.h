// The fixed columns of a ".mem" record (mem_reader.h has the layout): the
// grid's size, the lengths of its lines, and the numbers its fields hold.
#ifndef CONVERTER_MEM_MEM_FIELDS_H_
#define CONVERTER_MEM_MEM_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kGridSize = 200;
inline constexpr size_t kHeaderColumns = 78;
inline constexpr size_t kDataLineColumns = 9 + 5 * kGridSize;  // 1009
inline constexpr int kNoData = -9999;

// The signed decimal number in columns first..last: a "-" anywhere makes it
// negative, every other byte counts as a digit worth its code minus 48.
int32_t readFixedField(std::string_view line, int first, int last);
std::string copyColumns(std::string_view line, int first, int last);
// DDDMMSS -> degrees: (d + m / 60.0) + s / 3600.0, added in that order.
double dmsToDegrees(int32_t value);
// Tenths of a metre -> metres: (u + 5) / 10 truncated; -9999 -> 0.
int16_t tenthsToMetres(int32_t tenths);
// Tenths of a metre -> the Float32 nearest u / 10 metres; -9999 stays
// -9999. u / 10 is first rounded to double, then to Float32, which for every
// five-byte field gives the nearest Float32 all the same (mem_fields_test).
float tenthsToExactMetres(int32_t tenths);

// Whether every byte of columns first..last is a digit or "-".
bool isNumericField(std::string_view line, int first, int last);

#endif  // CONVERTER_MEM_MEM_FIELDS_H_
