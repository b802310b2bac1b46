// The control file's text for arbitrary values: a source section and the
// closing sections, read back line by line. Input: the values as text fields
// separated by NUL bytes, in the order number, map name, tile name, Lat, Lon,
// cells per line, lines, cell width, cell height, source count, LOD, north,
// south, west, east. Numbers are read with strtol/strtod, so "nan", "-inf",
// "1e308" and "4e-320" all reach the writer.
//
// Invariants: every key line is in place with its exact key; every number
// reads back to the value given (within the rounding of its format); a CR or
// a line feed appears only where a text value holds one, so the line count
// is fixed: 14 for a section and 12 for the closing sections, plus the line
// feeds of the text values.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "out/control_file.h"

namespace {

class TextReader {
 public:
  explicit TextReader(std::string_view text) : rest_(text) {}
  bool atEnd() const { return rest_.empty(); }
  bool take(std::string_view expected) {
    if (rest_.substr(0, expected.size()) != expected) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  // The text up to `end`, which is consumed too.
  bool takeUntil(std::string_view end, std::string_view* value) {
    size_t at = rest_.find(end);
    if (at == std::string_view::npos) return false;
    *value = rest_.substr(0, at);
    rest_.remove_prefix(at + end.size());
    return true;
  }

 private:
  std::string_view rest_;
};

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool integerReadsBack(std::string_view text, int value) {
  std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  return isDigits(digits) && std::strtoll(std::string(text).c_str(), nullptr, 10) == value;
}

// "%.Nf": sign, digits, ".", N digits; within half a unit of the last digit.
bool fixedReadsBack(std::string_view text, int decimals, double value) {
  std::string s(text);
  if (std::isnan(value)) return s == "nan" || s == "-nan";
  if (std::isinf(value)) return s == (value > 0 ? "inf" : "-inf");
  std::string_view body = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  size_t dot = body.find('.');
  if (dot == std::string_view::npos || !isDigits(body.substr(0, dot)) ||
      body.size() - dot - 1 != static_cast<size_t>(decimals) || !isDigits(body.substr(dot + 1)))
    return false;
  double back = std::strtod(s.c_str(), nullptr);
  double halfUnit = 0.5 * std::pow(10.0, -decimals);
  return std::fabs(back - value) <= halfUnit * (1 + 1e-9) + std::fabs(value) * DBL_EPSILON;
}

bool numberLine(TextReader& reader, std::string_view key, int decimals, double value) {
  std::string_view text;
  return reader.take(key) && reader.takeUntil("\n", &text) && fixedReadsBack(text, decimals, value);
}

bool integerLine(TextReader& reader, std::string_view key, std::string_view end, int value) {
  std::string_view text;
  return reader.take(key) && reader.takeUntil(end, &text) && integerReadsBack(text, value);
}

size_t count(std::string_view text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

std::vector<std::string> splitFields(const uint8_t* data, size_t size, size_t fields) {
  std::vector<std::string> out(fields);
  const char* text = reinterpret_cast<const char*>(data);
  size_t f = 0, start = 0;
  for (size_t i = 0; i <= size && f < fields; ++i) {
    if (i == size || text[i] == '\0') {
      out[f++].assign(text + start, i - start);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> v = splitFields(data, size, 15);
  auto integer = [&](size_t i) { return static_cast<int>(std::strtol(v[i].c_str(), nullptr, 10)); };
  auto real = [&](size_t i) { return std::strtod(v[i].c_str(), nullptr); };

  SourceSection s;
  s.number = integer(0);
  s.mapName = v[1];
  s.sourceFile = v[2];
  s.lat = real(3);
  s.lon = real(4);
  s.numOfCellsPerLine = integer(5);
  s.numOfLines = integer(6);
  s.cellXdimensionDeg = real(7);
  s.cellYdimensionDeg = real(8);
  const std::string section = sourceSectionText(s);
  FUZZ_CHECK(count(section, '\r') == count(s.mapName, '\r') + count(s.sourceFile, '\r'));
  FUZZ_CHECK(count(section, '\n') == 14 + count(s.mapName, '\n') + count(s.sourceFile, '\n'));
  TextReader r(section);
  FUZZ_CHECK(r.take("; " + s.mapName + "\n"));
  FUZZ_CHECK(integerLine(r, "[Source", "]\n", s.number));
  FUZZ_CHECK(r.take("Type              = ElevS16LSB\n"));
  FUZZ_CHECK(r.take("SourceDir         = \".\"\n"));
  FUZZ_CHECK(r.take("SourceFile        = \"" + s.sourceFile + "\"\n"));
  FUZZ_CHECK(r.take("CellType          = S16LSB\n"));
  FUZZ_CHECK(numberLine(r, "Lat               = ", 16, s.lat));
  FUZZ_CHECK(numberLine(r, "Lon               = ", 16, s.lon));
  FUZZ_CHECK(integerLine(r, "NumOfCellsPerLine = ", "\n", s.numOfCellsPerLine));
  FUZZ_CHECK(integerLine(r, "NumOfLines        = ", "\n", s.numOfLines));
  FUZZ_CHECK(numberLine(r, "CellXdimensionDeg = ", 16, s.cellXdimensionDeg));
  FUZZ_CHECK(numberLine(r, "CellYdimensionDeg = ", 16, s.cellYdimensionDeg));
  FUZZ_CHECK(r.take("ScaleinMeters     = 1.0\n\n"));
  FUZZ_CHECK(r.atEnd());

  const int sourceCount = integer(9);
  const std::string& lod = v[10];
  DestinationBounds b;
  b.north = real(11);
  b.south = real(12);
  b.west = real(13);
  b.east = real(14);
  const std::string closing = closingSectionsText(sourceCount, lod, b);
  FUZZ_CHECK(count(closing, '\r') == count(lod, '\r'));
  FUZZ_CHECK(count(closing, '\n') == 12 + count(lod, '\n'));
  TextReader c(closing);
  FUZZ_CHECK(c.take("[Source]\nType = MultiSource\n"));
  FUZZ_CHECK(integerLine(c, "NumberOfSources = ", "\n\n", sourceCount));
  FUZZ_CHECK(c.take("[Destination]\nLOD                 = " + lod + "\n"));
  FUZZ_CHECK(c.take("DestDir             = \".\"\nDestBaseFileName    = \"dm50\"\n"));
  FUZZ_CHECK(numberLine(c, "NorthLat            = ", 6, b.north));
  FUZZ_CHECK(numberLine(c, "SouthLat            = ", 6, b.south));
  FUZZ_CHECK(numberLine(c, "WestLong            = ", 6, b.west));
  FUZZ_CHECK(numberLine(c, "EastLong            = ", 6, b.east));
  FUZZ_CHECK(c.atEnd());
  return 0;
}
