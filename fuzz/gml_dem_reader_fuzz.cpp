// The GML DEM reader over arbitrary bytes, given in pieces of one size, as a
// zip member gives them, so that tags and tuples cross the read buffer's
// refills anywhere. The outcome must not depend on the pieces: a second read
// of the whole document in one piece must agree field for field. An accepted
// document must describe a grid that holds its tuples, and its tile, inland
// water filled, must match a plain model of the fill: full rounds over the
// grid, each seeing only the values the round began with. Taking the grid
// whole into a tile, without its kinds when all have values, must give the
// tile that placing it gives. The tuple list's fast path is checked against
// the plain height parser: the document's bytes, taken as the body of a
// tuple list in a valid DEM (in the same pieces), must read exactly as a
// plain split of it into tuples and parseHeight of each VALUE.
// Its head, read alone, must agree with it, and a head that is refused must
// be refused for the reason the whole read gives. Laid into a merged grid as
// a group's only piece, and again as a group of the same piece twice, it must
// give the same tile.
//
// Input: one byte, the piece size less one, then the document.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "gsi/best_data.h"
#include "gsi/dem_tile.h"
#include "gsi/gml_dem_reader.h"
#include "gsi/mesh_code.h"
#include "gsi/testing/memory_byte_source.h"
#include "gsi/tuple_list.h"

namespace {

// Rounds over the whole grid: no value is -1 here, inland water waiting 1.
LargeVector<int16_t> modelFill(const GmlDem& dem) {
  const int columns = dem.columns, rows = dem.rows, cells = columns * rows;
  LargeVector<int16_t> height(static_cast<size_t>(cells), 0);
  std::vector<int> state(static_cast<size_t>(cells), -1);  // 0 value, -1 none, 1 waiting
  for (int i = 0; i < dem.count; ++i) {
    const size_t cell = static_cast<size_t>(dem.start + i);
    height[cell] = dem.heights[static_cast<size_t>(i)];
    state[cell] = dem.kinds[static_cast<size_t>(i)] == kCellValue           ? 0
                  : dem.kinds[static_cast<size_t>(i)] == kCellInlandNoValue ? 1
                                                                            : -1;
  }
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<int> before = state;
    LargeVector<int16_t> heightBefore = height;
    for (int c = 0; c < cells; ++c) {
      if (before[static_cast<size_t>(c)] != 1) continue;
      const int r = c / columns, k = c % columns;
      const int around[4] = {r > 0 ? c - columns : -1, k > 0 ? c - 1 : -1,
                             k + 1 < columns ? c + 1 : -1, r + 1 < rows ? c + columns : -1};
      for (int n : around) {
        if (n >= 0 && before[static_cast<size_t>(n)] == 0) {
          height[static_cast<size_t>(c)] = heightBefore[static_cast<size_t>(n)];
          state[static_cast<size_t>(c)] = 0;
          changed = true;
          break;
        }
      }
    }
  }
  return height;
}

// The TYPEs whose tuples without value are told apart, in both encodings.
uint8_t kindWithoutValue(std::string_view type) {
  if (type == "海水面" || type == "\x8a\x43\x90\x85\x96\xca") return kCellSeaNoValue;
  if (type == "内水面" || type == "\x93\xe0\x90\x85\x96\xca") return kCellInlandNoValue;
  return kCellNoValue;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `body` as the tuple list of a 1125 x 750 DEM, read in pieces, against a
// plain reading: tuples split at white space, each TYPE,VALUE at its first
// comma, the VALUE read by parseHeight.
void checkTupleList(std::string_view body, size_t piece) {
  if (body.find('<') != std::string_view::npos || body.find('\0') != std::string_view::npos) return;
  std::vector<int16_t> heights;
  std::vector<uint8_t> kinds;
  bool valid = true;
  for (size_t i = 0; i < body.size() && valid;) {
    if (isBlank(body[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < body.size() && !isBlank(body[end])) ++end;
    const std::string_view tuple = body.substr(i, end - i);
    const size_t comma = tuple.find(',');
    int16_t metres = 0;
    const HeightParse parse = comma == std::string_view::npos
                                  ? HeightParse::kNotANumber
                                  : parseHeight(tuple.substr(comma + 1), &metres);
    valid = parse == HeightParse::kValue || parse == HeightParse::kNoValue;
    heights.push_back(metres);
    kinds.push_back(parse == HeightParse::kValue ? kCellValue
                                                 : kindWithoutValue(tuple.substr(0, comma)));
    i = end;
  }
  if (heights.size() > static_cast<size_t>(kMaxGmlColumns) * kMaxGmlRows) return;
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Dataset><DEM><type>10m</type>"
      "<mesh>523874</mesh><coverage><gml:boundedBy><gml:Envelope srsName=\"fguuid:jgd2011.bl\">"
      "<gml:lowerCorner>35.25 138.5</gml:lowerCorner>"
      "<gml:upperCorner>35.333333333 138.625</gml:upperCorner></gml:Envelope></gml:boundedBy>"
      "<gml:low>0 0</gml:low><gml:high>1124 749</gml:high><gml:tupleList>" +
      std::string(body) +
      "</gml:tupleList><gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>"
      "<gml:startPoint>0 0</gml:startPoint></coverage></DEM></Dataset>";
  static GmlDemReader reader;
  static GmlDem dem;
  std::string reason;
  MemoryByteSource pieces(document, piece);
  const bool ok = reader.read(pieces, &dem, &reason);
  FUZZ_CHECK(ok == valid);
  if (!ok) return;
  FUZZ_CHECK(dem.count == static_cast<int>(heights.size()));
  FUZZ_CHECK(std::equal(heights.begin(), heights.end(), dem.heights.begin()));
  FUZZ_CHECK(std::equal(kinds.begin(), kinds.end(), dem.kinds.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = static_cast<size_t>(data[0]) + 1;
  checkTupleList(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), piece);
  static GmlDemReader reader;
  static GmlDem dem, whole;
  std::string reason, wholeReason;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  MemoryByteSource pieces(text, piece);
  const bool ok = reader.read(pieces, &dem, &reason);
  MemoryByteSource once(text, size);
  const bool wholeOk = reader.read(once, &whole, &wholeReason);
  FUZZ_CHECK(ok == wholeOk);
  FUZZ_CHECK(reason == wholeReason || ok);
  static GmlDem head;
  std::string headReason;
  MemoryByteSource headPieces(text, piece);
  const bool headOk = reader.readHead(headPieces, &head, &headReason);
  FUZZ_CHECK(headOk || (!ok && headReason == reason));
  if (ok) {
    FUZZ_CHECK(head.meshCode == dem.meshCode && head.spacing == dem.spacing);
    // A devDate after the tuple list is no part of the head.
    FUZZ_CHECK(head.surveyDate.empty() || head.surveyDate == dem.surveyDate);
    FUZZ_CHECK(head.columns == dem.columns && head.rows == dem.rows);
  }
  if (!ok) {
    FUZZ_CHECK(!reason.empty());
    return 0;
  }
  FUZZ_CHECK(dem.meshCode == whole.meshCode && dem.spacing == whole.spacing);
  FUZZ_CHECK(dem.columns == whole.columns && dem.rows == whole.rows);
  FUZZ_CHECK(dem.start == whole.start && dem.count == whole.count);
  FUZZ_CHECK(
      std::equal(dem.heights.begin(), dem.heights.begin() + dem.count, whole.heights.begin()));
  FUZZ_CHECK(std::equal(dem.kinds.begin(), dem.kinds.begin() + dem.count, whole.kinds.begin()));

  Edges extent;
  FUZZ_CHECK(meshExtentOf(dem.meshCode, &extent));
  FUZZ_CHECK(extent.north == dem.extent.north && extent.west == dem.extent.west);
  FUZZ_CHECK(dem.spacing.size() >= 2 && dem.spacing.back() == 'm');
  FUZZ_CHECK(dem.columns >= 1 && dem.columns <= kMaxGmlColumns);
  FUZZ_CHECK(dem.rows >= 1 && dem.rows <= kMaxGmlRows);
  const int cells = dem.columns * dem.rows;
  FUZZ_CHECK(dem.start >= 0 && dem.count >= 0 && dem.start + dem.count <= cells);
  int withoutValue = 0;
  for (int i = 0; i < dem.count; ++i) {
    const uint8_t kind = dem.kinds[static_cast<size_t>(i)];
    FUZZ_CHECK(kind == kCellValue || kind == kCellNoValue || kind == kCellInlandNoValue ||
               kind == kCellSeaNoValue);
    FUZZ_CHECK(kind == kCellValue || dem.heights[static_cast<size_t>(i)] == 0);
    withoutValue += kind != kCellValue;
  }
  FUZZ_CHECK(dem.withoutValue == withoutValue);

  static DemTile tile;
  tile.reset(dem.columns, dem.rows);
  tile.place(0, 0, dem.columns, dem.start, dem.count, dem.heights.data(), dem.kinds.data());
  tile.fillInlandWater();
  // The plain model takes a round per layer over the whole grid.
  if (cells <= 4096) FUZZ_CHECK(tile.heights() == modelFill(dem));

  static DemTile taken;
  static LargeVector<int16_t> heights;
  heights = dem.heights;
  taken.take(dem.columns, dem.rows, dem.start, dem.count, &heights,
             withoutValue > 0 ? dem.kinds.data() : nullptr);
  taken.fillInlandWater();
  FUZZ_CHECK(taken.heights() == tile.heights());

  static MergedGrid merged;
  static DemTile group;
  const PiecePlace place{dem.columns, dem.rows, 0, 0};
  const uint8_t* kinds = withoutValue > 0 ? dem.kinds.data() : nullptr;
  for (int times = 1; times <= 2; ++times) {
    merged.reset(dem.columns, dem.rows);
    for (int i = 0; i < times; ++i)
      merged.lay(place, dem.columns, dem.rows, dem.start, dem.count, dem.heights.data(), kinds);
    merged.finish(&group);
    FUZZ_CHECK(group.heights() == tile.heights());
  }
  return 0;
}
