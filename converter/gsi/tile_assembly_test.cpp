#include "tile_assembly.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dem_file_testing.h"
#include "dem_head_testing.h"
#include "dem_names.h"
#include "dem_tile_testing.h"
#include "gsi/testing/temp_file.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

// A fault as "dem PATH (REASON)" or "zip PATH (REASON)".
std::string described(const DemFault& fault) {
  return std::string(fault.kind == DemFaultKind::kInvalidZip ? "zip " : "dem ") + fault.path +
         " (" + fault.reason + ")";
}

// A source's file, named by its path: a zip when the path ends in ".zip".
struct SourceFile {
  std::string path;
  std::string bytes;
};

// Makes the tile of the files as a run does: each file's head first, then
// the tile. "" when the tile was made, else the fault, described.
class Tiles {
 public:
  std::string make(const std::vector<SourceFile>& files) {
    std::vector<std::unique_ptr<TempFile>> temps;
    std::vector<DemTileSource> sources;
    DemFault fault;
    for (const SourceFile& f : files) {
      temps.push_back(std::make_unique<TempFile>(f.bytes));
      sources.push_back({f.path, hasZipExtension(f.path), {}});
      if (!readDemHead(reader_, temps.back()->file, sources.back().zip, f.path,
                       &sources.back().head, &fault))
        return described(fault);
    }
    auto open = [&](size_t i) {
      std::rewind(temps[i]->file);
      return temps[i]->file;
    };
    const DemSource* made = nullptr;
    if (!readDemTile(reader_, assembly_, sources, open, &made, &fault)) return described(fault);
    tile = *made;
    return "";
  }
  // The tile of one GML file.
  DemSource alone(const ZipMember& file) {
    EXPECT_EQ(make({{file.name, file.data}}), "");
    return tile;
  }

  DemSource tile;

 private:
  DemPieceReader reader_;
  DemTileAssembly assembly_;
};

void expectSameTile(const DemSource& a, const DemSource& b) {
  EXPECT_EQ(a.mapName, b.mapName);
  EXPECT_EQ(a.extent.north, b.extent.north);
  EXPECT_EQ(a.extent.south, b.extent.south);
  EXPECT_EQ(a.extent.west, b.extent.west);
  EXPECT_EQ(a.extent.east, b.extent.east);
  EXPECT_EQ(a.tile.columns(), b.tile.columns());
  EXPECT_EQ(a.tile.rows(), b.tile.rows());
  EXPECT_TRUE(a.tile.heights() == b.tile.heights());
}

TEST(ReadDemTile, AZipReadsLikeItsOneXmlFileWhateverElseItHolds) {
  const ZipMember dem = demFile("533945", "DEM10B");
  Tiles tiles;
  const DemSource alone = tiles.alone(dem);
  EXPECT_EQ(alone.mapName, "FG-GML-5339-45 10m  ");
  const std::vector<std::vector<ZipMember>> zips = {
      {dem},
      {ZipMember{"readme.txt", "GSI"}, dem},
      {dem, ZipMember{"__MACOSX/._" + dem.name, std::string("\0\5\26\7\0\2\0\0Mac OS X", 16)}},
  };
  for (const auto& members : zips) {
    ASSERT_EQ(tiles.make({{"z.zip", zipArchiveOf(members)}}), "") << members.size();
    expectSameTile(tiles.tile, alone);
  }
}

// Whatever sources the pieces come from, pieces that all lie in one
// tertiary mesh make that mesh's tile: a zip of that one member alone, the
// zip beside its own extracted file or beside a copy of itself, the file
// twice (ReadDemGroup below), and a 5 m and a 1 m file of the place (at the 1 m grid).
TEST(ReadDemTile, PiecesOfOneTertiaryMeshMakeThatMeshsTile) {
  const ZipMember file = demFile("52387490", "DEM5A");
  const std::string zip = zipArchiveOf({file});
  Tiles tiles;
  const DemSource alone = tiles.alone(file);
  EXPECT_EQ(alone.mapName, "FG-GML-5238-74-90 5m");
  ASSERT_EQ(alone.tile.columns(), 225);
  ASSERT_EQ(alone.tile.rows(), 150);
  const std::vector<std::vector<SourceFile>> sets = {
      {{"z.zip", zip}},
      {{"z.zip", zip}, {file.name, file.data}},
      {{file.name, file.data}, {"z.zip", zip}},
      {{"z.zip", zip}, {"copy.zip", zip}},
  };
  for (const auto& set : sets) {
    ASSERT_EQ(tiles.make(set), "") << set.size() << " " << set.front().path;
    expectSameTile(tiles.tile, alone);
  }
  const ZipMember fine = demFile("52387490", "DEM1A");
  const DemSource oneMetre = tiles.alone(fine);
  ASSERT_EQ(tiles.make({{file.name, file.data}, {fine.name, fine.data}}), "");
  EXPECT_EQ(tiles.tile.mapName, "FG-GML-5238-74-90 1m");
  EXPECT_EQ(tiles.tile.tile.columns(), 1125);
  EXPECT_EQ(tiles.tile.tile.rows(), 750);
  EXPECT_EQ(tiles.tile.extent.north, alone.extent.north);
  EXPECT_EQ(tiles.tile.extent.west, alone.extent.west);
  // The 1 m file has a value wherever the 5 m one has.
  EXPECT_TRUE(tiles.tile.tile.heights() == oneMetre.tile.heights());
}

// Tertiary members of one secondary mesh, from one zip or from files side
// by side, each at its place; the tile is the same either way.
TEST(ReadDemTile, TertiaryPiecesAtTheirPlacesInTheSecondaryMesh) {
  // In no particular order; row s counts from the south, the tile's rows
  // from the north.
  const char* codes[] = {"52387455", "52387400", "52387499", "52387409", "52387490"};
  std::vector<ZipMember> members;
  std::vector<SourceFile> files;
  for (const char* code : codes) {
    members.push_back(demFile(code, "DEM5A"));
    files.push_back({members.back().name, members.back().data});
  }
  Tiles tiles;
  ASSERT_EQ(tiles.make(files), "");
  const DemSource sideBySide = tiles.tile;
  ASSERT_EQ(tiles.make({{"z.zip", zipArchiveOf(members)}}), "");
  const DemSource source = tiles.tile;
  expectSameTile(sideBySide, source);
  EXPECT_EQ(source.mapName, "FG-GML-5238-74 5m   ");
  EXPECT_EQ(source.extent.south, 35.25);
  EXPECT_EQ(source.extent.west, 138.5);
  EXPECT_EQ(source.extent.north, 35 + 1 / 3.0);
  EXPECT_EQ(source.extent.east, 138.625);
  const int columns = 225, rows = 150;
  ASSERT_EQ(source.tile.columns(), 10 * columns);
  ASSERT_EQ(source.tile.rows(), 10 * rows);
  for (size_t i = 0; i < members.size(); ++i) {
    const DemSource member = tiles.alone(members[i]);
    const int s = codes[i][6] - '0', t = codes[i][7] - '0';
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
    EXPECT_GT(land, 0) << codes[i];
  }
  // The place of an absent member: no value, 0 m.
  const int absent = (9 - 0) * rows * source.tile.columns() + 1 * columns;  // 52387401
  EXPECT_FALSE(hasValue(source.tile, absent));
  EXPECT_EQ(source.tile.heights()[static_cast<size_t>(absent)], 0);
}

// Inland water without heights (the crater lake of 5439-07-34) is filled
// from its shore in every tile that holds it, as in the piece's own tile:
// pieces placed side by side, from one zip or several files, and merged.
TEST(ReadDemTile, ALakeIsFilledFromItsShoreInEveryTile) {
  const ZipMember lake = demFile("54390734", "DEM5A"), beside = demFile("54390735", "DEM5A");
  Tiles tiles;
  const DemSource alone = tiles.alone(lake);
  const int columns = 225, rows = 150;
  for (int cell = 0; cell < columns * rows; ++cell) ASSERT_TRUE(hasValue(alone.tile, cell)) << cell;
  const std::string zip = zipArchiveOf({lake, beside});
  const std::vector<std::vector<SourceFile>> sets = {
      {{"z.zip", zip}},
      {{lake.name, lake.data}, {beside.name, beside.data}},
      {{"z.zip", zip}, {lake.name, lake.data}},
  };
  for (const auto& set : sets) {
    ASSERT_EQ(tiles.make(set), "") << set.size() << " " << set.front().path;
    const DemTile& tile = tiles.tile.tile;
    ASSERT_EQ(tile.columns(), 10 * columns);
    const int top = (9 - 3) * rows, left = 4 * columns;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int cell = (top + r) * tile.columns() + left + c;
        ASSERT_TRUE(hasValue(tile, cell)) << set.size() << " " << r << " " << c;
        ASSERT_EQ(tile.heights()[static_cast<size_t>(cell)],
                  alone.tile.heights()[static_cast<size_t>(r * columns + c)])
            << set.size() << " " << r << " " << c;
      }
  }
}

// The listing that the conversion schedules its units by: a lone source's
// pieces as listed, a group's best first, and how they go into the tile.
TEST(ListTilePieces, ReadingOrderAndLaying) {
  const DemSourceHead ten = headOf({lookedAtPiece("543900", "10m", -1, 1125, 750, "2016-10-01")});
  const DemSourceHead zip = headOf({lookedAtPiece("54390000", "5m", 0, 225, 150, "2010-01-01"),
                                    lookedAtPiece("54390001", "5m", 2, 225, 150, "2020-01-01")});
  const DemSourceHead one = headOf({lookedAtPiece("54390000", "5m", 0, 225, 150, "2010-01-01")});
  const DemSourceHead fine = headOf({lookedAtPiece("54390000", "1m", -1, 1125, 750, "")});
  struct Case {
    const char* what;
    std::vector<const DemSourceHead*> heads;
    std::vector<std::pair<size_t, size_t>> order;
    TileLaying laying;
    std::string mapName;
    int columns, rows;
  };
  const Case cases[] = {
      {"a lone file", {&ten}, {{0, 0}}, TileLaying::kWhole, "FG-GML-5439-00 10m  ", 1125, 750},
      {"a lone zip, as listed",
       {&zip},
       {{0, 0}, {0, 1}},
       TileLaying::kPlaced,
       "FG-GML-5439-00 5m   ",
       2250,
       1500},
      {"a zip of one tertiary member",
       {&one},
       {{0, 0}},
       TileLaying::kWhole,
       "FG-GML-5439-00-00 5m",
       225,
       150},
      {"finer first, then newer",
       {&ten, &zip},
       {{1, 1}, {1, 0}, {0, 0}},
       TileLaying::kMerged,
       "FG-GML-5439-00 5m   ",
       2250,
       1500},
      {"one tertiary mesh twice",
       {&one, &zip},
       {{1, 1}, {0, 0}, {1, 0}},
       TileLaying::kMerged,
       "FG-GML-5439-00 5m   ",
       2250,
       1500},
      {"a 5 m and a 1 m file of one place",
       {&one, &fine},
       {{1, 0}, {0, 0}},
       TileLaying::kMerged,
       "FG-GML-5439-00-00 1m",
       1125,
       750},
  };
  for (const Case& c : cases) {
    const TilePieces tile = listTilePieces(c.heads);
    std::vector<std::pair<size_t, size_t>> order;
    for (const TilePiece& p : tile.pieces) order.emplace_back(p.source, p.piece);
    EXPECT_EQ(order, c.order) << c.what;
    EXPECT_EQ(tile.laying, c.laying) << c.what;
    EXPECT_EQ(tile.mapName, c.mapName) << c.what;
    EXPECT_EQ(tile.columns, c.columns) << c.what;
    EXPECT_EQ(tile.rows, c.rows) << c.what;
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
  std::vector<DemTileSource> sources() {
    std::vector<DemTileSource> sources = {{"a.xml", false, {}}, {"z.zip", true, {}}};
    DemFault fault;
    EXPECT_TRUE(readDemHead(reader_, gml_.file, false, "a.xml", &sources[0].head, &fault));
    EXPECT_TRUE(readDemHead(reader_, zip_.file, true, "z.zip", &sources[1].head, &fault));
    return sources;
  }
  DemSource alone(const ZipMember& file) { return Tiles().alone(file); }

  ZipMember tenMetres_, northWest_, southWest_;
  TempFile gml_, zip_;
  DemPieceReader reader_;
  DemTileAssembly assembly_;
};

TEST_F(ReadDemGroup, FinestDataFirstEachSourceOpenedOnce) {
  const std::vector<DemTileSource> group = sources();
  std::vector<size_t> opened;
  auto open = [&](size_t i) {
    opened.push_back(i);
    std::rewind(i == 0 ? gml_.file : zip_.file);
    return i == 0 ? gml_.file : zip_.file;
  };
  const DemSource* made = nullptr;
  DemFault fault;
  ASSERT_TRUE(readDemTile(reader_, assembly_, group, open, &made, &fault)) << fault.reason;
  const DemSource& tile = *made;
  EXPECT_EQ(opened, (std::vector<size_t>{1, 0}));
  EXPECT_EQ(tile.mapName, "FG-GML-5238-74 5m   ");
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
      if (!hasValue(northWest.tile, cell)) continue;
      ASSERT_EQ(at(r, c), northWest.tile.heights()[static_cast<size_t>(cell)]) << r << " " << c;
      ASSERT_EQ(at(1350 + r, c), southWest.tile.heights()[static_cast<size_t>(cell)])
          << r << " " << c;
    }
  // A 10 m cell outside them covers two by two 5 m cells.
  const DemSource ten = alone(tenMetres_);
  ASSERT_TRUE(hasValue(ten.tile, 150));
  const int16_t height = ten.tile.heights()[150];
  EXPECT_NE(height, 0);
  EXPECT_EQ(at(0, 300), height);
  EXPECT_EQ(at(1, 301), height);
  // Where no piece has a tuple: 0 m.
  EXPECT_EQ(at(1000, 1000), 0);
}

TEST_F(ReadDemGroup, ASourceThatCannotBeOpenedAgain) {
  const std::vector<DemTileSource> group = sources();
  const DemSource* made = nullptr;
  DemFault fault;
  EXPECT_FALSE(readDemTile(
      reader_, assembly_, group, [](size_t) -> std::FILE* { return nullptr; }, &made, &fault));
  EXPECT_EQ(fault.kind, DemFaultKind::kUnopened);
  EXPECT_EQ(fault.path, "z.zip");
}

// What the look found is checked against what the read finds: a source
// changed in between (another mesh's file put in its place, a zip that lost
// members) stops the read, never gives another mesh's heights or reads past
// the zip's entries.
TEST_F(ReadDemGroup, ASourceChangedSinceItsLook) {
  const std::vector<DemTileSource> group = sources();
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
    const DemSource* made = nullptr;
    DemFault fault;
    EXPECT_FALSE(readDemTile(reader_, assembly_, group, open, &made, &fault)) << c.what;
    EXPECT_EQ(fault.kind, c.kind) << c.what;
    EXPECT_EQ(fault.path, c.path) << c.what;
    EXPECT_EQ(fault.reason, "changed since it was first read") << c.what;
  }
}

TEST_F(ReadDemGroup, ALoneSourceChangedSinceItsLook) {
  const std::vector<DemTileSource> group = sources();
  TempFile otherMesh(demFile("523875", "DEM10B").data);
  TempFile fewerMembers(zipArchiveOf({northWest_}));
  struct Case {
    const char* what;
    size_t source;
    std::FILE* file;
    bool read;
    DemFaultKind kind;
  };
  const Case cases[] = {
      {"another mesh's file", 0, otherMesh.file, false, DemFaultKind::kInvalidDem},
      {"a zip that lost a member", 1, fewerMembers.file, false, DemFaultKind::kInvalidZip},
      {"the file unchanged", 0, gml_.file, true, DemFaultKind::kInvalidDem},
      {"the zip unchanged", 1, zip_.file, true, DemFaultKind::kInvalidZip},
  };
  for (const Case& c : cases) {
    auto open = [&](size_t) {
      std::rewind(c.file);
      return c.file;
    };
    const DemSource* made = nullptr;
    DemFault fault;
    EXPECT_EQ(readDemTile(reader_, assembly_, {group[c.source]}, open, &made, &fault), c.read)
        << c.what;
    if (c.read) continue;
    EXPECT_EQ(fault.kind, c.kind) << c.what;
    EXPECT_EQ(fault.reason, "changed since it was first read") << c.what;
  }
}

TEST_F(ReadDemGroup, PiecesOfOneTertiaryMeshMakeThatMeshsTile) {
  TempFile copy(northWest_.data);
  std::vector<DemTileSource> group = {{"a.xml", false, {}}, {"b.xml", false, {}}};
  DemFault fault;
  ASSERT_TRUE(readDemHead(reader_, copy.file, false, "a.xml", &group[0].head, &fault));
  group[1].head = group[0].head;
  auto open = [&](size_t) {
    std::rewind(copy.file);
    return copy.file;
  };
  const DemSource* made = nullptr;
  ASSERT_TRUE(readDemTile(reader_, assembly_, group, open, &made, &fault)) << fault.reason;
  const DemSource& tile = *made;
  const DemSource alone = this->alone(northWest_);
  EXPECT_EQ(tile.mapName, "FG-GML-5238-74-90 5m");
  EXPECT_EQ(tile.extent.north, alone.extent.north);
  EXPECT_EQ(tile.extent.west, alone.extent.west);
  ASSERT_EQ(tile.tile.columns(), 225);
  ASSERT_EQ(tile.tile.rows(), 150);
  EXPECT_TRUE(tile.tile.heights() == alone.tile.heights());
}

}  // namespace
