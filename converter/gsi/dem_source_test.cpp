/*
 * Runs readDemSource on GML files and zips built in memory and written to temporary files, and
 * spacingCode on map names. A GML file read alone serves as the measure for the zips: the same
 * mesh zipped must give the same tile, and tertiary members must show up cell for cell at their
 * places. Refusals are compared as whole messages, so the kind of fault and the path count as well
 * as the reason.
 */
#include "dem_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dem_file_testing.h"
#include "dem_tile_testing.h"
#include "gsi/testing/temp_file.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

// A fault as "dem PATH (REASON)" or "zip PATH (REASON)".
std::string described(const DemFault& fault) {
  return std::string(fault.kind == DemFaultKind::kInvalidZip ? "zip " : "dem ") + fault.path +
         " (" + fault.reason + ")";
}

bool readGml(DemPieceReader& reader, const std::string& text, DemSource* source) {
  TempFile file(text);
  DemFault fault;
  // The input is the open temporary file; "a.xml" is the name a fault would show. No head read is
  // passed, so the check for a changed file is not run.
  const bool read = readDemSource(reader, file.file, false, "a.xml", nullptr, source, &fault);
  EXPECT_TRUE(read) << described(fault);
  return read;
}

// "" when the zip was read, else its fault, described.
std::string readZip(DemPieceReader& reader, const std::vector<ZipMember>& members,
                    DemSource* source) {
  TempFile file(zipArchiveOf(members));
  DemFault fault;
  return readDemSource(reader, file.file, true, "z.zip", nullptr, source, &fault)
             ? ""
             : described(fault);
}

void expectSameTile(const DemSource& a, const DemSource& b) {
  EXPECT_EQ(a.mapName, b.mapName);
  EXPECT_EQ(a.extent.north, b.extent.north);
  EXPECT_EQ(a.extent.south, b.extent.south);
  EXPECT_EQ(a.extent.west, b.extent.west);
  EXPECT_EQ(a.extent.east, b.extent.east);
  EXPECT_EQ(a.tile.columns(), b.tile.columns());
  EXPECT_EQ(a.tile.rows(), b.tile.rows());
  // Of the cells only the heights are compared, not which of them have a value.
  EXPECT_TRUE(a.tile.heights() == b.tile.heights());
}

TEST(ReadDemSource, AZipReadsLikeItsOneXmlFileWhateverElseItHolds) {
  const ZipMember dem = demFile("533945", "DEM10B");
  DemPieceReader reader;
  DemSource alone, zipped;
  ASSERT_TRUE(readGml(reader, dem.data, &alone));
  EXPECT_EQ(alone.mapName, "FG-GML-5339-45 10m  ");
  // The last zip's fork has a name ending in ".xml" too, so only its folder keeps it from being
  // read. Its length, 16, is given because the bytes hold zeros, which would otherwise end the
  // string.
  const std::vector<std::vector<ZipMember>> zips = {
      {dem},
      {ZipMember{"readme.txt", "GSI"}, dem},
      {dem, ZipMember{"__MACOSX/._" + dem.name, std::string("\0\5\26\7\0\2\0\0Mac OS X", 16)}},
  };
  // One reader and one source serve all three zips, so the later reads start from memory that
  // earlier ones filled.
  for (const auto& members : zips) {
    ASSERT_EQ(readZip(reader, members, &zipped), "") << members.size();
    expectSameTile(zipped, alone);
  }
}

TEST(ReadDemSource, TertiaryMembersAtTheirPlacesInTheSecondaryMesh) {
  // In no particular order; row s counts from the south, the tile's rows
  // from the north.
  const char* codes[] = {"52387455", "52387400", "52387499", "52387409", "52387490"};
  std::vector<ZipMember> members;
  for (const char* code : codes) members.push_back(demFile(code, "DEM5A"));
  DemPieceReader reader;
  DemSource source, member;
  ASSERT_EQ(readZip(reader, members, &source), "");
  EXPECT_EQ(source.mapName, "FG-GML-5238-74 5m   ");
  // Mesh 5238-74 by the standard grid: 52 / 1.5 degrees plus 7 x 5 minutes is 35.25 north, and 100
  // + 38 degrees plus 4 x 7.5 minutes is 138.5 east. The mesh is 5 minutes high and 7.5 wide.
  EXPECT_EQ(source.extent.south, 35.25);
  EXPECT_EQ(source.extent.west, 138.5);
  EXPECT_EQ(source.extent.north, 35 + 1 / 3.0);
  EXPECT_EQ(source.extent.east, 138.625);
  const int columns = 225, rows = 150;
  ASSERT_EQ(source.tile.columns(), 10 * columns);
  ASSERT_EQ(source.tile.rows(), 10 * rows);
  for (size_t i = 0; i < members.size(); ++i) {
    // No two of the five meshes touch, so the fill over the whole tile carries no height from one
    // member into another. With neighbouring meshes, a lake on the border could rightly differ
    // from the member read alone.
    ASSERT_TRUE(readGml(reader, members[i].data, &member));
    const int s = codes[i][6] - '0', t = codes[i][7] - '0';
    // For 52387455, s = 5 and t = 5 give top = 4 * 150 = 600 and left = 5 * 225 = 1125.
    const int top = (9 - s) * rows, left = t * columns;
    int land = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int cell = (top + r) * source.tile.columns() + left + c;
        const int16_t height = member.tile.heights()[static_cast<size_t>(r * columns + c)];
        ASSERT_EQ(source.tile.heights()[static_cast<size_t>(cell)], height) << codes[i];
        ASSERT_EQ(hasValue(source.tile, cell), hasValue(member.tile, r * columns + c)) << codes[i];
        land += height != 0;
      }
    // Without some height other than 0, an empty member would match an empty place and prove
    // nothing.
    EXPECT_GT(land, 0) << codes[i];
  }
  // The place of an absent member: no value, 0 m.
  const int absent = (9 - 0) * rows * source.tile.columns() + 1 * columns;  // 52387401
  // The north-west cell of that place: row 1350, column 225, so cell 1350 * 2250 + 225 = 3037725.
  EXPECT_FALSE(hasValue(source.tile, absent));
  EXPECT_EQ(source.tile.heights()[static_cast<size_t>(absent)], 0);
}

TEST(ReadDemSource, RefusesZipsThatMakeNoOneTile) {
  const ZipMember a = demFile("52387400", "DEM5A"), b = demFile("52387455", "DEM5A");
  ZipMember again = a;
  // Another name over the same data: the refusal must come from the mesh code inside the member.
  again.name = "copy-" + a.name;
  struct Case {
    const char* what;
    std::vector<ZipMember> members;
    std::string message;
  };
  // The reasons follow the order of the checks: the 10B member also differs in spacing, but its
  // six-digit code is looked at first. The last case is a "dem" fault with the member's name after
  // the zip's, as it comes from reading the member and not from the zip's rules.
  const Case cases[] = {
      {"no .xml", {ZipMember{"readme.txt", "GSI"}}, "zip z.zip (no .xml member)"},
      {"only a resource fork",
       {ZipMember{"__MACOSX/._" + a.name, "fork"}},
       "zip z.zip (no .xml member)"},
      {"a mesh twice", {a, b, again}, "zip z.zip (two members of mesh 5238-74-00)"},
      {"two secondary meshes",
       {a, demFile("52387500", "DEM5A")},
       "zip z.zip (members of several secondary meshes)"},
      {"a secondary mesh among others",
       {a, demFile("523874", "DEM10B")},
       "zip z.zip (a secondary mesh among other members)"},
      {"a member that is no GML", {a, ZipMember{"b.xml", "PK"}}, "dem z.zip:b.xml (not XML)"},
  };
  DemPieceReader reader;
  DemSource source;
  // The same source goes through every case, so what one refused zip left in it must not alter the
  // next message.
  for (const Case& c : cases) EXPECT_EQ(readZip(reader, c.members, &source), c.message) << c.what;
}

}  // namespace

namespace {

TEST(SpacingCode, TheMetresAtTheEndOfTheMapName) {
  // The pair 49 and 50 marks the limit. In "0010m" the missing blank makes the whole name the
  // candidate, which fails at its "F"; "5.0m" fails at the point, and a lone "m" has no digits.
  const std::pair<std::string, uint8_t> cases[] = {
      {"FG-GML-5238-74-00 5m", 5},
      {"FG-GML-5238-74-0010m", 0},  // no blank before it: no spacing
                                    // read
      {"FG-GML-5238-74 10m  ", 10},
      {"FG-GML-5238-74-41 1m", 1},
      {"FG-GML-5238-74 49m  ", 49},
      {"FG-GML-5238-74 50m  ", 0},  // the .mem code
      {"FG-GML-5238-74 255m ", 0},
      {"FG-GML-5238-74 5    ", 0},
      {"FG-GML-5238-74 m    ", 0},
      {"FG-GML-5238-74 5.0m ", 0},
      {"                    ", 0},
      {"5m", 5},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(spacingCode(name), code) << name;
}

}  // namespace
