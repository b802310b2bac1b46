#include "decode_units.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gsi/dem_head_testing.h"

namespace {

SourceMatch source(const std::string& path, SourceKind kind, std::vector<DemPiece> pieces = {}) {
  SourceMatch m;
  m.path = path;
  m.kind = kind;
  if (!pieces.empty()) m.head = headOf(std::move(pieces));
  return m;
}

struct Unit {
  UnitKind kind;
  size_t tile, match, piece;
  bool first, last;
  bool operator==(const Unit& o) const {
    return kind == o.kind && tile == o.tile && match == o.match && piece == o.piece &&
           first == o.first && last == o.last;
  }
};

void PrintTo(const Unit& u, std::ostream* out) {
  *out << "{kind " << static_cast<int>(u.kind) << ", tile " << u.tile << ", match " << u.match
       << ", piece " << u.piece << (u.first ? ", first" : "") << (u.last ? ", last" : "") << "}";
}

std::vector<Unit> unitsOf(const std::vector<SourceMatch>& matches,
                          const std::vector<PlannedTile>& tiles) {
  std::vector<Unit> units;
  std::vector<TilePieces> gsiTiles;
  for (const DecodeUnit& u : decodeUnitsOf(matches, tiles, &gsiTiles))
    units.push_back({u.kind, u.tile, u.match, u.piece, u.firstOfTile, u.lastOfTile});
  return units;
}

// The order in which one thread reads a mixed run: a .mem tile, a lone GML
// file, a lone zip member by member in its directory's order, and a group
// whose pieces come best first (the 5 m members of a zip before the 10 m
// file listed before them, the newer of the two 5 m members first).
TEST(DecodeUnits, InTheOrderOneThreadReadsThem) {
  const std::vector<SourceMatch> matches = {
      source("a.mem", SourceKind::kMem),
      source("b.xml", SourceKind::kGml, {lookedAtPiece("533900", "10m", -1, 1125, 750)}),
      source("c.zip", SourceKind::kZip,
             {lookedAtPiece("52387400", "5m", 1, 225, 150),
              lookedAtPiece("52387401", "5m", 3, 225, 150),
              lookedAtPiece("52387402", "5m", 4, 225, 150)}),
      source("d.xml", SourceKind::kGml, {lookedAtPiece("543900", "10m", -1, 1125, 750)}),
      source("e.zip", SourceKind::kZip,
             {lookedAtPiece("54390000", "5m", 0, 225, 150, "2010-01-01"),
              lookedAtPiece("54390001", "5m", 2, 225, 150, "2020-01-01")}),
  };
  const std::vector<PlannedTile> tiles = {
      {{0}, "a.raw"}, {{1}, "b.raw"}, {{2}, "c.raw"}, {{3, 4}, "d.raw"}};
  const std::vector<Unit> expected = {
      {UnitKind::kMem, 0, 0, 0, true, true},        {UnitKind::kGsiPiece, 1, 1, 0, true, true},
      {UnitKind::kGsiPiece, 2, 2, 0, true, false},  {UnitKind::kGsiPiece, 2, 2, 1, false, false},
      {UnitKind::kGsiPiece, 2, 2, 2, false, true},  {UnitKind::kGsiPiece, 3, 4, 1, true, false},
      {UnitKind::kGsiPiece, 3, 4, 0, false, false}, {UnitKind::kGsiPiece, 3, 3, 0, false, true},
  };
  EXPECT_EQ(unitsOf(matches, tiles), expected);
  std::vector<TilePieces> gsiTiles;
  const std::vector<DecodeUnit> units = decodeUnitsOf(matches, tiles, &gsiTiles);
  const std::vector<size_t> last = {0, 1, 4, 7, 6};
  EXPECT_EQ(lastUnitOfEachMatch(units, matches.size()), last);
  // Each GSI tile's units read its pieces in the order they are laid in.
  ASSERT_EQ(gsiTiles.size(), tiles.size());
  EXPECT_TRUE(gsiTiles[0].pieces.empty());
  for (size_t t = 1; t < tiles.size(); ++t) {
    std::vector<std::pair<size_t, size_t>> read, laid;
    for (const DecodeUnit& u : units)
      if (u.tile == t) read.emplace_back(u.match, u.piece);
    for (const TilePiece& p : gsiTiles[t].pieces)
      laid.emplace_back(tiles[t].sources[p.source], p.piece);
    EXPECT_EQ(read, laid) << t;
  }
}

// A zip whose members no look could tell (a file that is no zip) still gets
// a unit, which finds why; a match that no tile reads has no last unit.
TEST(DecodeUnits, AZipWithoutHeadGetsOneUnit) {
  const std::vector<SourceMatch> matches = {source("x.zip", SourceKind::kZip),
                                            source("x.zip", SourceKind::kZip)};
  const std::vector<Unit> expected = {{UnitKind::kGsiPiece, 0, 0, 0, true, true}};
  EXPECT_EQ(unitsOf(matches, {{{0}, "x.raw"}}), expected);
  std::vector<TilePieces> gsiTiles;
  const std::vector<size_t> last = {0, 1};
  EXPECT_EQ(
      lastUnitOfEachMatch(decodeUnitsOf(matches, {{{0}, "x.raw"}}, &gsiTiles), matches.size()),
      last);
}

}  // namespace
