/*
 * Checks how GSI sources are looked at and then read into one tile: where a mesh code puts a piece
 * in the merged grid, what a source's head holds, and how a group's pieces are laid finest first.
 * The inputs are synthetic DEM files and zips written to temporary files. In the group tests the
 * heads are read first, since the order of the pieces and the later checks rest on them. An opener
 * then hands back the same files at their start, or others in their place to stand for a source
 * changed between look and read.
 */
#include "dem_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dem_file_testing.h"
#include "dem_tile_testing.h"
#include "gsi/testing/temp_file.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

// Sets just what the place and the cell count are worked out from; the other fields keep their
// defaults.
DemPiece piece(const std::string& code, int columns, int rows) {
  DemPiece p;
  p.meshCode = code;
  p.columns = columns;
  p.rows = rows;
  return p;
}

// The last two digits of an eight-digit code are s and t. With pieces of 225 x 150 cells, 52387455
// starts at row (9 - 5) * 150 = 600 and column 5 * 225 = 1125. The mesh is ten pieces each way, so
// 2250 * 1500 = 3375000 cells. A six-digit code is the mesh itself and starts at 0, 0.
TEST(PlaceOf, ATertiaryMeshAtItsPlaceASecondaryMeshOverTheWhole) {
  struct Case {
    DemPiece piece;
    int columnsPerMesh, rowsPerMesh, row0, column0;
    int64_t cellsPerMesh;
  };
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
  // A plain GML file has no zip entry to point at, so its piece has member -1.
  EXPECT_EQ(head.pieces[0].member, -1);
  EXPECT_EQ(head.pieces[0].meshCode, "523874");
  EXPECT_EQ(head.pieces[0].spacing, "10m");
  EXPECT_EQ(head.pieces[0].columns, 1125);
  EXPECT_EQ(head.pieces[0].rows, 750);

  TempFile zip(zipArchiveOf({ZipMember{"readme.txt", "GSI"}, demFile("52387490", "DEM5A"),
                             demFile("52387400", "DEM5A")}));
  ASSERT_TRUE(readDemHead(reader, zip.file, true, "z.zip", &head, &fault)) << fault.reason;
  EXPECT_EQ(head.secondaryMesh, "523874");
  // The same head held the GML file's one piece before, so two pieces here also show that a new
  // look replaces the old list instead of adding to it.
  ASSERT_EQ(head.pieces.size(), 2u);
  EXPECT_EQ(head.pieces[0].member, 1);  // entries, the readme included
  EXPECT_EQ(head.pieces[0].meshCode, "52387490");
  EXPECT_EQ(head.pieces[1].member, 2);
  EXPECT_EQ(head.pieces[1].meshCode, "52387400");
  EXPECT_EQ(head.pieces[1].spacing, "5m");
  EXPECT_EQ(head.pieces[1].columns, 225);
  EXPECT_EQ(head.pieces[1].rows, 150);
}

// A zip whose layout is at fault is named by its own path, while a member whose text is at fault
// is named as ZIPPATH:MEMBER and counts as an invalid DEM, not an invalid zip.
TEST(ReadDemHead, FaultsNameTheFileOrTheMember) {
  struct Case {
    const char* what;
    std::string bytes;
    bool zip;
    DemFaultKind kind;
    std::string path, reason;
  };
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

// A 10 m file of a secondary mesh (tuples in its first rows only) and a 5 m
// zip of two of its tertiary meshes, one in the north-west corner over the
// 10 m tuples, one in the south-west corner.
class ReadDemGroup : public ::testing::Test {
 protected:
  ReadDemGroup()
      : tenMetres_(demFile("523874", "DEM10B")),
        northWest_(demFile("52387490", "DEM5A")),
        southWest_(demFile("52387400", "DEM5A")),
        gml_(tenMetres_.data),
        zip_(zipArchiveOf({northWest_, southWest_})) {}

  // Source 0 the 10 m file, source 1 the zip, their heads as the look read them.
  std::vector<DemGroupSource> sources() {
    // The coarser source is listed first on purpose: a group laid in the order listed would give
    // other heights where the two overlap.
    std::vector<DemGroupSource> sources = {{"a.xml", false, {}}, {"z.zip", true, {}}};
    DemFault fault;
    EXPECT_TRUE(readDemHead(reader_, gml_.file, false, "a.xml", &sources[0].head, &fault));
    EXPECT_TRUE(readDemHead(reader_, zip_.file, true, "z.zip", &sources[1].head, &fault));
    return sources;
  }
  // Reads one file as a tile of its own, to compare the group's cells with. No look came before,
  // so no head is passed.
  DemSource alone(const ZipMember& file) {
    TempFile temp(file.data);
    DemSource source;
    DemFault fault;
    EXPECT_TRUE(readDemSource(reader_, temp.file, false, file.name, nullptr, &source, &fault));
    return source;
  }

  // Members are initialized in the order declared, so these must stay above gml_ and zip_, which
  // are built from their data.
  ZipMember tenMetres_, northWest_, southWest_;
  TempFile gml_, zip_;
  DemPieceReader reader_;
  // One test runs several groups through this grid after reads that stopped halfway; startDemGroup
  // resets it before a piece is laid.
  MergedGrid merged_;
};

TEST_F(ReadDemGroup, FinestDataFirstEachSourceOpenedOnce) {
  const std::vector<DemGroupSource> group = sources();
  std::vector<size_t> opened;
  auto open = [&](size_t i) {
    opened.push_back(i);
    // The look has moved the file's position, and an opener must return its file at the start.
    std::rewind(i == 0 ? gml_.file : zip_.file);
    return i == 0 ? gml_.file : zip_.file;
  };
  DemSource tile;
  DemFault fault;
  ASSERT_TRUE(readDemGroup(reader_, merged_, group, open, &tile, &fault)) << fault.reason;
  // Both 5 m pieces are in the zip, so it is asked for once and stays open for the second; the 10
  // m file follows.
  EXPECT_EQ(opened, (std::vector<size_t>{1, 0}));
  EXPECT_EQ(tile.mapName, "FG-GML-5238-74 5m   ");
  // The pieces lie in different meshes, so the extent is that of 523874, not of the best piece:
  // south is 52 / 1.5 + 7 / 12 = 35.25 and west is 100 + 38 + 4 / 8 = 138.5.
  EXPECT_EQ(tile.extent.south, 35.25);
  EXPECT_EQ(tile.extent.west, 138.5);
  ASSERT_EQ(tile.tile.columns(), 2250);
  ASSERT_EQ(tile.tile.rows(), 1500);
  const LargeVector<int16_t>& heights = tile.tile.heights();
  auto at = [&](int row, int column) { return heights[static_cast<size_t>(row * 2250 + column)]; };

  // The 5 m members at their places, over the 10 m data.
  const DemSource northWest = alone(northWest_), southWest = alone(southWest_);
  for (int r = 0; r < 150; r += 7)
    for (int c = 0; c < 225; c += 5) {
      const int cell = r * 225 + c;
      // A cell without a 5 m value is left open to the 10 m data below, so it need not match the
      // lone tile.
      if (!hasValue(northWest.tile, cell)) continue;
      ASSERT_EQ(at(r, c), northWest.tile.heights()[static_cast<size_t>(cell)]) << r << " " << c;
      ASSERT_EQ(at(1350 + r, c), southWest.tile.heights()[static_cast<size_t>(cell)])
          << r << " " << c;
    }
  // A 10 m cell outside them covers two by two 5 m cells.
  const DemSource ten = alone(tenMetres_);
  // Cell 150 is row 0, column 150 of the 10 m grid, which becomes rows 0-1 and columns 300-301
  // here, east of the 5 m member's columns 0-224.
  ASSERT_TRUE(hasValue(ten.tile, 150));
  const int16_t height = ten.tile.heights()[150];
  // Cells without data are 0 too, so a height of 0 would prove nothing below.
  EXPECT_NE(height, 0);
  EXPECT_EQ(at(0, 300), height);
  EXPECT_EQ(at(1, 301), height);
  // Where no piece has a tuple: 0 m.
  EXPECT_EQ(at(1000, 1000), 0);
}

TEST_F(ReadDemGroup, ASourceThatCannotBeOpenedAgain) {
  const std::vector<DemGroupSource> group = sources();
  DemSource tile;
  DemFault fault;
  EXPECT_FALSE(readDemGroup(
      reader_, merged_, group, [](size_t) -> std::FILE* { return nullptr; }, &tile, &fault));
  EXPECT_EQ(fault.kind, DemFaultKind::kUnopened);
  // The zip is named although it is listed second, because its finer pieces are asked for first.
  EXPECT_EQ(fault.path, "z.zip");
}

// What the look found is checked against what the read finds: a source
// changed in between (another mesh's file put in its place, a zip that lost
// members) stops the read, never gives another mesh's heights or reads past
// the zip's entries.
TEST_F(ReadDemGroup, ASourceChangedSinceItsLook) {
  const std::vector<DemGroupSource> group = sources();
  TempFile otherMesh(demFile("523875", "DEM10B").data);
  TempFile fewerMembers(zipArchiveOf({northWest_}));
  TempFile otherMembers(zipArchiveOf({northWest_, demFile("52387401", "DEM5A")}));
  struct Case {
    const char* what;
    std::FILE* gml;
    std::FILE* zip;
    DemFaultKind kind;
    std::string path;
  };
  // The first case fails only after the zip's pieces are laid. In the second, the head's member 1
  // is past the end of a one-entry zip. In the third, entry 1 exists but holds 52387401 instead of
  // 52387400, which shows only once it is read.
  const Case cases[] = {
      {"another mesh's file", otherMesh.file, zip_.file, DemFaultKind::kInvalidDem, "a.xml"},
      {"a zip that lost a member", gml_.file, fewerMembers.file, DemFaultKind::kInvalidZip,
       "z.zip"},
      {"a zip with another member", gml_.file, otherMembers.file, DemFaultKind::kInvalidZip,
       "z.zip"},
  };
  for (const Case& c : cases) {
    auto open = [&](size_t i) {
      std::rewind(i == 0 ? c.gml : c.zip);
      return i == 0 ? c.gml : c.zip;
    };
    DemSource tile;
    DemFault fault;
    EXPECT_FALSE(readDemGroup(reader_, merged_, group, open, &tile, &fault)) << c.what;
    EXPECT_EQ(fault.kind, c.kind) << c.what;
    EXPECT_EQ(fault.path, c.path) << c.what;
    EXPECT_EQ(fault.reason, "changed since it was first read") << c.what;
  }
}

// A lone source is held to its head as a group's sources are, with the same reason and the same
// kinds of fault.
TEST_F(ReadDemGroup, ALoneSourceChangedSinceItsLook) {
  const std::vector<DemGroupSource> group = sources();
  TempFile otherMesh(demFile("523875", "DEM10B").data);
  TempFile fewerMembers(zipArchiveOf({northWest_}));
  DemSource source;
  DemFault fault;
  EXPECT_FALSE(
      readDemSource(reader_, otherMesh.file, false, "a.xml", &group[0].head, &source, &fault));
  EXPECT_EQ(fault.kind, DemFaultKind::kInvalidDem);
  EXPECT_EQ(fault.reason, "changed since it was first read");
  EXPECT_FALSE(
      readDemSource(reader_, fewerMembers.file, true, "z.zip", &group[1].head, &source, &fault));
  EXPECT_EQ(fault.kind, DemFaultKind::kInvalidZip);
  EXPECT_EQ(fault.reason, "changed since it was first read");
  // Unchanged, both read.
  std::rewind(gml_.file);
  EXPECT_TRUE(readDemSource(reader_, gml_.file, false, "a.xml", &group[0].head, &source, &fault));
  EXPECT_TRUE(readDemSource(reader_, zip_.file, true, "z.zip", &group[1].head, &source, &fault));
}

TEST_F(ReadDemGroup, PiecesOfOneTertiaryMeshMakeThatMeshsTile) {
  TempFile copy(northWest_.data);
  std::vector<DemGroupSource> group = {{"a.xml", false, {}}, {"b.xml", false, {}}};
  DemFault fault;
  ASSERT_TRUE(readDemHead(reader_, copy.file, false, "a.xml", &group[0].head, &fault));
  // Equal heads tie on spacing and date, so the order listed decides between the two.
  group[1].head = group[0].head;
  auto open = [&](size_t) {
    std::rewind(copy.file);
    return copy.file;
  };
  DemSource tile;
  ASSERT_TRUE(readDemGroup(reader_, merged_, group, open, &tile, &fault)) << fault.reason;
  const DemSource alone = this->alone(northWest_);
  EXPECT_EQ(tile.mapName, "FG-GML-5238-74-90 5m");
  // For a single tertiary mesh the extent is taken from the best piece's file, so it must equal
  // the lone tile's exactly.
  EXPECT_EQ(tile.extent.north, alone.extent.north);
  EXPECT_EQ(tile.extent.west, alone.extent.west);
  // The piece is laid at 0, 0 on a grid of its own size, not at its place in a 2250 x 1500 grid.
  ASSERT_EQ(tile.tile.columns(), 225);
  ASSERT_EQ(tile.tile.rows(), 150);
  EXPECT_TRUE(tile.tile.heights() == alone.tile.heights());
}

}  // namespace
