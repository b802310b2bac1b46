// The tuple list of a GML DEM: one tuple per cell, "TYPE,VALUE", white space
// between them (a line each, CR LF, in GSI files):
//   地表面,145.30
//   内水面,-9999.
// VALUE is metres, two decimals as the GSI writes it; -9999 or below is no
// value. Nearly every tuple of a file has the TYPE of the one before and a
// height of the usual form ("ddd.dd") and ends in CR LF (or LF): runs of
// such lines take a fast path (tuple_lines.h), every other tuple the plain
// one.
#ifndef CONVERTER_GSI_TUPLE_LIST_H_
#define CONVERTER_GSI_TUPLE_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "xml_scan.h"

enum class HeightParse { kValue, kNoValue, kNotANumber, kBeyond16Bits };

// A tuple's VALUE: an optional "-", digits, an optional "." and digits, at
// least one digit in all. Whole metres, halves away from zero (145.50 -> 146,
// -0.5 -> -1); -9999 or below is no value (metres 0).
HeightParse parseHeight(std::string_view text, int16_t* metres);
// The same, with the VALUE in hundredths of a metre as well ("145.30" ->
// 14530, "-0.5" -> -50, "7" -> 700) where it has one. Decimals past the
// second are dropped from the hundredths (GSI writes two).
HeightParse parseHeight(std::string_view text, int16_t* metres, int32_t* hundredths);

// Hundredths of a metre -> the Float32 nearest hundredths / 100 metres.
//
// The double h / 100.0 is within 2^-53 of h / 100 (relative), and then
// rounding it to float gives the float nearest h / 100 unless h / 100 lies
// within that distance of a point halfway between two floats. It never does
// for |h| < 2^24: a halfway point is m 2^e with m odd and below 2^25; h / 100
// is not one (h / 100 has a finite binary expansion only when 25 divides h,
// and then it is q / 4 with |q| < 2^22, itself a float), so its distance
// |h 2^-e - 100 m| 2^e / 100 is at least 2^e / 100 > (m 2^e) 2^-32, far
// more than 2^-53 of the value. No ties arise either.
float hundredthsToExactMetres(int32_t hundredths);

// What a tuple list gave: heights[i] and kinds[i] for its tuples in order.
struct TupleCounts {
  int count = 0;
  int withoutValue = 0;  // tuples whose kind is not kCellValue
};

// The tuples from scan.pos up to the "<" after the last, where scan.pos then
// stands: at most `cells` of them, their whole metres (0 without value) into
// `heights` and their CellKinds into `kinds`, both `cells` long. False with
// the reason.
bool readTupleList(XmlScanner& scan, int cells, int16_t* heights, uint8_t* kinds,
                   TupleCounts* counts, std::string* reason);

// readTupleList that also gives each tuple's Float32 metres into `exact`
// (`cells` long; -9999 without value): a tuple of the usual form from its
// line's digits once the fast path has taken it, every other one the plain
// way; the same Float32 either way.
bool readTupleListExact(XmlScanner& scan, int cells, int16_t* heights, float* exact, uint8_t* kinds,
                        TupleCounts* counts, std::string* reason);

#endif  // CONVERTER_GSI_TUPLE_LIST_H_
