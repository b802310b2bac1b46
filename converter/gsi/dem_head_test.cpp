/*
 * Checks where placeOf puts a piece in its mesh, what readDemHead returns for a GML file and for a
 * zip, and which fault it gives for bad input. The sources are built in memory by demFile and
 * zipArchiveOf and written to temporary files, as readDemHead takes an open FILE. The refusals are
 * tables of cases that share one reader, so a case also shows that a failed read does not spoil
 * the next.
 */
#include "dem_head.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dem_file_testing.h"
#include "gsi/testing/temp_file.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

// Sets just what placeOf looks at: the mesh code, whose length tells the kind of mesh, and the
// grid size.
DemPiece piece(const std::string& code, int columns, int rows) {
  DemPiece p;
  p.meshCode = code;
  p.columns = columns;
  p.rows = rows;
  return p;
}

TEST(PlaceOf, ATertiaryMeshAtItsPlaceASecondaryMeshOverTheWhole) {
  struct Case {
    DemPiece piece;
    int columnsPerMesh, rowsPerMesh, row0, column0;
    int64_t cellsPerMesh;
  };
  // The first three tertiary cases are the south-west, north-west and south-east corners. For
  // 52387437, s is 3 and t is 7: row0 = (9 - 3) x 750 = 4500, column0 = 7 x 1125 = 7875, and the
  // mesh has 11250 x 7500 = 84375000 cells.
  const Case cases[] = {
      // Row s from the south, column t from the west; grid rows from the north.
      {piece("52387400", 225, 150), 2250, 1500, 1350, 0, 3375000},
      {piece("52387490", 225, 150), 2250, 1500, 0, 0, 3375000},
      {piece("52387409", 225, 150), 2250, 1500, 1350, 2025, 3375000},
      {piece("52387455", 225, 150), 2250, 1500, 600, 1125, 3375000},
      {piece("52387437", 1125, 750), 11250, 7500, 4500, 7875, 84375000},
      {piece("523874", 1125, 750), 1125, 750, 0, 0, 843750},
  };
  for (const Case& c : cases) {
    const PiecePlace place = placeOf(c.piece);
    EXPECT_EQ(place.columnsPerMesh, c.columnsPerMesh) << c.piece.meshCode;
    EXPECT_EQ(place.rowsPerMesh, c.rowsPerMesh) << c.piece.meshCode;
    EXPECT_EQ(place.row0, c.row0) << c.piece.meshCode;
    EXPECT_EQ(place.column0, c.column0) << c.piece.meshCode;
    EXPECT_EQ(cellsPerMeshOf(c.piece), c.cellsPerMesh) << c.piece.meshCode;
  }
}

TEST(ReadDemHead, AGmlFileAndTheXmlMembersOfAZip) {
  DemPieceReader reader;
  DemSourceHead head;
  DemFault fault;
  TempFile gml(demFile("523874", "DEM10B").data);
  ASSERT_TRUE(readDemHead(reader, gml.file, false, "a.xml", &head, &fault)) << fault.reason;
  EXPECT_EQ(head.secondaryMesh, "523874");
  ASSERT_EQ(head.pieces.size(), 1u);
  EXPECT_EQ(head.pieces[0].member, -1);
  EXPECT_EQ(head.pieces[0].meshCode, "523874");
  EXPECT_EQ(head.pieces[0].spacing, "10m");
  EXPECT_EQ(head.pieces[0].columns, 1125);
  EXPECT_EQ(head.pieces[0].rows, 750);

  // The northern mesh 90 stands before 00, so the expectations below also show that pieces keep
  // the zip's order and are not sorted by mesh code.
  TempFile zip(zipArchiveOf({ZipMember{"readme.txt", "GSI"}, demFile("52387490", "DEM5A"),
                             demFile("52387400", "DEM5A")}));
  // The head still holds the GML file's piece here; two pieces afterwards mean that it was emptied
  // first.
  ASSERT_TRUE(readDemHead(reader, zip.file, true, "z.zip", &head, &fault)) << fault.reason;
  EXPECT_EQ(head.secondaryMesh, "523874");
  ASSERT_EQ(head.pieces.size(), 2u);
  EXPECT_EQ(head.pieces[0].member, 1);  // entries, the readme included
  EXPECT_EQ(head.pieces[0].meshCode, "52387490");
  EXPECT_EQ(head.pieces[1].member, 2);
  EXPECT_EQ(head.pieces[1].meshCode, "52387400");
  EXPECT_EQ(head.pieces[1].spacing, "5m");
  EXPECT_EQ(head.pieces[1].columns, 225);
  EXPECT_EQ(head.pieces[1].rows, 150);
}

TEST(ReadDemHead, FaultsNameTheFileOrTheMember) {
  struct Case {
    const char* what;
    std::string bytes;
    bool zip;
    DemFaultKind kind;
    std::string path, reason;
  };
  // The kind and path tell the two levels apart: a zip that cannot be used is named by itself,
  // while bad text in an intact member is an invalid DEM named "z.zip:b.xml". In that case a good
  // member comes first, so the fault must come from the second.
  const Case cases[] = {
      {"no GML", "5339", false, DemFaultKind::kInvalidDem, "a.xml", "not XML"},
      {"no zip", "PK", true, DemFaultKind::kInvalidZip, "z.zip", "no central directory"},
      {"a member that is no GML",
       zipArchiveOf({demFile("52387400", "DEM5A"), ZipMember{"b.xml", "PK"}}), true,
       DemFaultKind::kInvalidDem, "z.zip:b.xml", "not XML"},
      {"no .xml member", zipArchiveOf({ZipMember{"readme.txt", "GSI"}}), true,
       DemFaultKind::kInvalidZip, "z.zip", "no .xml member"},
  };
  DemPieceReader reader;
  for (const Case& c : cases) {
    TempFile file(c.bytes);
    DemSourceHead head;
    DemFault fault;
    EXPECT_FALSE(readDemHead(reader, file.file, c.zip, c.zip ? "z.zip" : "a.xml", &head, &fault))
        << c.what;
    EXPECT_EQ(fault.kind, c.kind) << c.what;
    EXPECT_EQ(fault.path, c.path) << c.what;
    EXPECT_EQ(fault.reason, c.reason) << c.what;
  }
}

// The head holds a zip to its rules, member by member, as far as each
// member's grid size: what is read whole later is held to the head.
TEST(ReadDemHead, RefusesZipsThatMakeNoOneTile) {
  // Two places of one secondary mesh, 5238-74, with the same grid: a and b alone break no rule.
  const ZipMember a = demFile("52387400", "DEM5A"), b = demFile("52387455", "DEM5A");
  ZipMember again = a;
  // Another name but the same mesh code, since it is the code that admit looks at.
  again.name = "copy-" + a.name;
  struct Case {
    const char* what;
    std::vector<ZipMember> members;
    std::string reason;
  };
  // Each case breaks one rule. The resource fork ends in .xml but lies under __MACOSX/, so no
  // member is left to read. Mesh 52387401 shares its secondary mesh with a and has a free place,
  // which leaves its grid as the reason.
  const Case cases[] = {
      {"only a resource fork", {ZipMember{"__MACOSX/._" + a.name, "fork"}}, "no .xml member"},
      {"a mesh twice", {a, b, again}, "two members of mesh 5238-74-00"},
      {"two secondary meshes",
       {a, demFile("52387500", "DEM5A")},
       "members of several secondary meshes"},
      {"a secondary mesh among others",
       {a, demFile("523874", "DEM10B")},
       "a secondary mesh among other members"},
      {"two grids", {a, demFile("52387401", "DEM1A")}, "members of different grid sizes"},
  };
  DemPieceReader reader;
  for (const Case& c : cases) {
    TempFile file(zipArchiveOf(c.members));
    DemSourceHead head;
    DemFault fault;
    EXPECT_FALSE(readDemHead(reader, file.file, true, "z.zip", &head, &fault)) << c.what;
    EXPECT_EQ(fault.kind, DemFaultKind::kInvalidZip) << c.what;
    // The rules concern the members together, so the path is the zip's, without a member name.
    EXPECT_EQ(fault.path, "z.zip") << c.what;
    EXPECT_EQ(fault.reason, c.reason) << c.what;
  }
}

}  // namespace
