/*
 * Builds a complete .mem file as one string: a blank-padded header, then 200 records from north to
 * south, sampled through the caller's elevation function. The small helpers return text of fixed
 * width, and the column positions rest on that alone. The mesh must have a six-digit code, since 6
 * + 3 + 200 x 5 makes the 1009 bytes of a data record.
 */
#include "mem_record.h"

#include <cstdio>

namespace {

constexpr int kPoints = 200;
constexpr size_t kRecordLength = 1009;

// "合成" (synthetic) in Shift-JIS; the mesh code follows in full-width digits.
const char kNamePrefix[] = "\x8d\x87\x90\xac";

// 126930 seconds become 35 degrees, 15 minutes, 30 seconds: "0351530".
std::string dddmmss(int64_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d%02d%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

// Four prefix bytes and six digits of two bytes make 16; four blanks fill the rest. The digit 5
// becomes 0x82 0x54.
std::string mapNameOf(const std::string& code) {
  std::string name = kNamePrefix;
  for (char digit : code) {
    name += '\x82';  // full-width "０" to "９" are 0x824F to 0x8258
    name += static_cast<char>(0x4f + (digit - '0'));
  }
  name.resize(20, ' ');
  return name;
}

// Five columns hold -9999 to 99999.
std::string sampleField(int tenths) {
  // A sixth character would shift every later sample in the record. The sign takes one column, so
  // -12 is written "-0012".
  tenths = tenths < -9999 ? -9999 : tenths > 99999 ? 99999 : tenths;
  char text[16];
  if (tenths < 0)
    std::snprintf(text, sizeof text, "-%04d", -tenths);
  else
    std::snprintf(text, sizeof text, "%05d", tenths);
  return text;
}

}  // namespace

std::string memFileText(const Mesh& mesh, int (*elevationTenths)(double, double)) {
  std::string header = mesh.code + "25000" + "1995" + "1998" + "2001" + "200" + "200" +
                       dddmmss(mesh.southSeconds) + dddmmss(mesh.westSeconds) +
                       dddmmss(mesh.northSeconds) + dddmmss(mesh.eastSeconds) + " " +
                       mapNameOf(mesh.code);
  header.resize(kRecordLength, ' ');
  std::string text = header + "\r\n";
  text.reserve((kRecordLength + 2) * (kPoints + 1));
  const double cellHeight = (mesh.northSeconds - mesh.southSeconds) / 3600.0 / kPoints;
  const double cellWidth = (mesh.eastSeconds - mesh.westSeconds) / 3600.0 / kPoints;
  for (int row = 0; row < kPoints; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", row + 1);
    text += mesh.code + number;
    const double latitude = mesh.northSeconds / 3600.0 - (row + 0.5) * cellHeight;
    for (int column = 0; column < kPoints; ++column)
      text += sampleField(
          elevationTenths(latitude, mesh.westSeconds / 3600.0 + (column + 0.5) * cellWidth));
    text += "\r\n";
  }
  return text;
}
