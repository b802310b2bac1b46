// Reading the GSI's elevation files (基盤地図情報 数値標高モデル, JPGIS GML 3.2):
// one DEM per file, of one secondary mesh (10 m grid, 1125 x 750) or one
// tertiary mesh (5 m grid, 225 x 150; 1 m grid, 1125 x 750).
//
// What is read, in document order (namespace prefixes are ignored):
//   <?xml ... encoding="UTF-8" | "Shift_JIS"?>   (UTF-8 when none is given)
//   <devDate><gml:timePosition>2016-10-01</gml:timePosition></devDate>
//                                   the survey's date; older files may lack it
//   <type>5mメッシュ（標高）</type>        the spacing: leading digits and "m"
//   <mesh>52387400</mesh>
//   <gml:Envelope srsName="fguuid:jgd2011.bl">   jgd2000, jgd2011 or jgd2024
//     <gml:lowerCorner>35.25 138.5</gml:lowerCorner>         lat lon
//     <gml:upperCorner>35.258333333 138.5125</gml:upperCorner>  cut to 9 decimals
//   <gml:low>0 0</gml:low> <gml:high>224 149</gml:high>  columns - 1, rows - 1
//   <gml:tupleList>地表面,145.30 内水面,-9999. ...</gml:tupleList>
//                                   TYPE,VALUE per cell, white space between;
//                                   海水面 (sea) and 内水面 (inland water) are
//                                   known in UTF-8 and in Shift_JIS bytes alike,
//                                   whatever the declaration says: editors
//                                   re-save files without changing it
//   <gml:sequenceRule order="+x-y">Linear</gml:sequenceRule>
//                                   west to east, rows north to south
//   <gml:startPoint>0 0</gml:startPoint>   x y of the first tuple's cell
// Nothing after the startPoint is read. The jgd datums agree with WGS 84 to
// well under a metre, so the edges need no datum shift; they come exactly
// from the mesh code, and the envelope only has to agree with them.
#ifndef CONVERTER_GSI_GML_DEM_READER_H_
#define CONVERTER_GSI_GML_DEM_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "cell_kind.h"
#include "platform/large_memory.h"
#include "words/edges.h"
#include "xml_scan.h"

inline constexpr int kMaxGmlColumns = 1125;
inline constexpr int kMaxGmlRows = 750;

struct GmlDem {
  std::string meshCode;  // 6 or 8 digits
  std::string spacing;   // "10m", "5m", "1m"
  Edges extent;          // from the mesh code
  // The survey's date, "YYYY-MM-DD", empty when the file gives none. Two
  // dates compare as dates when compared as strings, and the empty one comes
  // before every date: a file without one counts as the oldest.
  std::string surveyDate;
  int columns = 0;
  int rows = 0;
  int start = 0;         // the cell of the first tuple: startPoint y x columns + x
  int count = 0;         // tuples
  int withoutValue = 0;  // tuples whose kind is not kCellValue
  // One entry per tuple: whole metres (0 without value) and its CellKind.
  LargeVector<int16_t> heights;
  LargeVector<uint8_t> kinds;
  // Each tuple's metres as its text gives them, the nearest Float32 (-9999
  // without value), when read with kWholeExact; else empty.
  LargeVector<float> exact;
};

// How far a read goes: up to the tuple list, for what a file is, or through
// the tuples to the startPoint, with each tuple's exact metres too or not.
enum class GmlReadExtent { kHead, kWhole, kWholeExact };

class GmlDemReader {
 public:
  GmlDemReader();
  ~GmlDemReader();
  // Reads a document from its first byte (after an optional UTF-8 byte-order
  // mark and white space), keeping `dem`'s memory for the next. False, with a
  // reason of a few words, for anything that is no DEM as above: UTF-16, a
  // DOCTYPE, a tuple list other than one with its tuples, a sequenceRule or
  // startPoint before it among them.
  //   kWhole: up to its startPoint, the tuples and every field.
  //   kWholeExact: the same and GmlDem::exact.
  //   kHead: only up to its tuple list, for what it is: its mesh code,
  //     spacing, survey date, extent and grid size (no tuples: count 0).
  //     False, with a reason, for what kWhole refuses before the tuple list;
  //     both refuse a mesh code or a type that is not given before it. A
  //     devDate after the tuple list is not seen.
  bool read(ByteSource& source, GmlDem* dem, std::string* reason,
            GmlReadExtent extent = GmlReadExtent::kWhole);
  bool readHead(ByteSource& source, GmlDem* dem, std::string* reason) {
    return read(source, dem, reason, GmlReadExtent::kHead);
  }

 private:
  XmlScanner scan_;
  std::string text_;
};

// "leading digits and m" of a <type> text ("5mメッシュ（標高）" -> "5m"), one
// to four digits; empty when it does not begin so.
std::string spacingOfType(std::string_view type);

// Whether an envelope's corners (lat lon each) lie within 1e-6 degree of the
// edges.
bool envelopeMatches(const Edges& extent, double lowerLat, double lowerLon, double upperLat,
                     double upperLon);

#endif  // CONVERTER_GSI_GML_DEM_READER_H_
