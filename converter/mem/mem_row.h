// A grid row of a ".mem" file, columns 10-1009 of a data line: 200 fields
// of five bytes, tenths of a metre ("00153", "-0012", "-9999" for no data).
// Internal to the .mem library and its tests: mem_reader.h reads rows with
// the form memRowDecoder() gives.
//
// The decoder has two forms: the portable one (mem_row.cpp) and the wide one
// (mem_row_avx512.cpp, AVX-512 VBMI, in builds with KAVROLT_WIDE_VECTORS).
// Both give the same result for every line and, when it is true, the same
// samples; a row that is false holds no meaning (the samples of some fields
// may be written).
#ifndef CONVERTER_MEM_MEM_ROW_H_
#define CONVERTER_MEM_MEM_ROW_H_

#include <cstdint>
#include <string_view>

// The samples of a data line into row[0..199], whole metres, no data as 0.
// False when the line is too short or a field holds another byte than a
// digit or "-".
using MemRowDecoder = bool (*)(std::string_view line, int16_t* row);
bool decodeMemRowPortable(std::string_view line, int16_t* row);
#if KAVROLT_WIDE_VECTORS
bool decodeMemRowWide(std::string_view line, int16_t* row);
#endif

// The form for this processor: the wide one where the build has it and the
// processor runs it (hasWideVectors()), else the portable one.
MemRowDecoder memRowDecoder();

// What the wide form takes from the portable one, for the fields its blocks
// leave. The fields of a row not to be decoded, [*begin, *end), after the sea
// ("-9999" in every field) at either end of the row, whose samples are set.
void decodeSeaAtEnds(const char* fields, int16_t* row, int* begin, int* end);
// Four fields from `fields`, every byte from "*" to "9": false when one of
// them holds another byte than a digit or "-".
bool decodeFourFields(const char* fields, int16_t* samples);

#endif  // CONVERTER_MEM_MEM_ROW_H_
