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

#endif  // CONVERTER_GSI_TUPLE_LIST_H_
