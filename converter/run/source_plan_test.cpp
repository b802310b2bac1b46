/*
 * Checks how matches become tiles, without touching a disk. The helpers build matches whose file
 * identity is a plain number, so two matches with the same number stand for one file named twice.
 * Grouping and naming are run together through one helper that turns the result into comparable,
 * printable values. The refusals go through planTiles, which gets a map in place of the working
 * folder and compares the identities it finds there with those of the sources, the file list and
 * the control file.
 */
#include "source_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A match: its found name, its file (a number standing for its identity),
// and its secondary mesh (empty for a .mem source).
SourceMatch match(const std::string& name, uint64_t file, const std::string& mesh = "") {
  // The "d/" makes the path differ from the found name, so a refusal's message shows which of the
  // two it was given: a refused source is named by its path, a refused tile by its bare name.
  SourceMatch m;
  m.foundName = name;
  m.path = "d/" + name;
  m.identity.index = file;
  // A mesh is what makes a match a GSI one here, so a GSI match without a mesh has to be made by
  // clearing its head afterwards.
  m.kind = mesh.empty() ? SourceKind::kMem : SourceKind::kGml;
  m.head.secondaryMesh = mesh;
  return m;
}

// The same, found in the working folder.
SourceMatch here(SourceMatch m) {
  // The path loses its folder too, so messages about such a source read "y.RAW", not "d/y.RAW".
  m.path = m.foundName;
  m.inWorkingFolder = true;
  return m;
}

struct Planned {
  std::vector<size_t> sources;
  std::string name;
  bool operator==(const Planned& o) const { return sources == o.sources && name == o.name; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Planned.
// A failure then reads "A-10m.raw of 0 3 4" instead of a dump of bytes.
void PrintTo(const Planned& p, std::ostream* out) {
  *out << p.name << " of";
  for (size_t i : p.sources) *out << " " << i;
}

// Grouping must come first, since nameTiles takes each name from the first source of a finished
// group. The refusals of planTiles are not part of this.
std::vector<Planned> plan(const std::vector<SourceMatch>& matches) {
  std::vector<PlannedTile> tiles = groupSources(matches);
  nameTiles(matches, &tiles);
  std::vector<Planned> out;
  for (const PlannedTile& t : tiles) out.push_back({t.sources, t.tileName});
  return out;
}

TEST(TileNameFor, UpToTheLastDot) {
  EXPECT_EQ(tileNameFor("533901.mem"), "533901.raw");
  EXPECT_EQ(tileNameFor("a.b.mem"), "a.b.raw");
  // With no dot to cut at, the whole name is kept as the stem.
  EXPECT_EQ(tileNameFor("noext"), "noext.raw");
}

TEST(PlanTiles, GroupsBySecondaryMeshInTheOrderOfTheirFirstSource) {
  // Matches 0, 3 and 4 share mesh 523874 and join the tile opened by match 0, though a .mem file
  // and another mesh stand between them. The .mem file at 1 opens its own tile without a mesh
  // lookup.
  const std::vector<SourceMatch> matches = {
      match("A-10m.zip", 1, "523874"), match("533901.mem", 2), match("B-5m.zip", 3, "523875"),
      match("A-5m.zip", 4, "523874"), match("A-1.xml", 5, "523874")};
  EXPECT_EQ(plan(matches), (std::vector<Planned>{
                               {{0, 3, 4}, "A-10m.raw"}, {{1}, "533901.raw"}, {{2}, "B-5m.raw"}}));
}

TEST(PlanTiles, TheSameFileNamedTwice) {
  // A GSI file counts once (its head is read once: the second match has
  // none); a .mem file keeps its two sections and one name.
  SourceMatch again = match("X.xml", 1, "523874");
  // With its mesh gone, the second match would open a tile under the empty mesh if groupSources
  // looked up the mesh before testing whether the file was named before.
  again.head = DemSourceHead();
  EXPECT_EQ(plan({match("X.xml", 1, "523874"), again}), (std::vector<Planned>{{{0}, "X.raw"}}));
  EXPECT_EQ(plan({match("533901.mem", 7), match("533901.mem", 7)}),
            (std::vector<Planned>{{{0}, "533901.raw"}, {{1}, "533901.raw"}}));
}

TEST(PlanTiles, ClashingNamesTakeASuffixNoOtherTileBears) {
  struct Case {
    const char* what;
    std::vector<SourceMatch> matches;
    std::vector<std::string> names;
  };
  // In the case of "X~2.mem", the second tile finds X.raw assigned and X~2.raw wanted by the third
  // tile as its own name, so it goes on to X~3.raw. In the case of three of one name, the fourth
  // match is file 2 again and copies X~2.raw from the second tile.
  const Case cases[] = {
      {"two folders, two meshes",
       {match("X.xml", 1, "523874"), match("X.xml", 2, "523875")},
       {"X.raw", "X~2.raw"}},
      {"a .mem file and a GSI file",
       {match("X.mem", 1), match("X.xml", 2, "523875")},
       {"X.raw", "X~2.raw"}},
      {"letter case aside", {match("x.mem", 1), match("X.MEM", 2)}, {"x.raw", "X~2.raw"}},
      {"letters outside ASCII, case aside: \u00c9 \u00e9, \u03a9 \u03c9 in UTF-8",
       {match("\xc3\x89.mem", 1), match("\xc3\xa9.mem", 2), match("\xce\xa9.mem", 3),
        match("\xcf\x89.mem", 4)},
       {"\xc3\x89.raw", "\xc3\xa9~2.raw", "\xce\xa9.raw", "\xcf\x89~2.raw"}},
      {"an accent is no case",
       {match("\xc3\xa9.mem", 1), match("e.mem", 2)},
       {"\xc3\xa9.raw", "e.raw"}},
      {"A and Z, the ends of the letters",
       {match("a.mem", 1), match("A.mem", 2), match("z.mem", 3), match("Z.mem", 4)},
       {"a.raw", "A~2.raw", "z.raw", "Z~2.raw"}},
      {"a suffix that another source's tile bears is passed over",
       {match("X.xml", 1, "523874"), match("X.xml", 2, "523875"), match("X~2.mem", 3)},
       {"X.raw", "X~3.raw", "X~2.raw"}},
      {"three of one name",
       {match("X.mem", 1), match("X.mem", 2), match("X.mem", 3), match("X.mem", 2)},
       {"X.raw", "X~2.raw", "X~3.raw", "X~2.raw"}},
      {"a group's later sources give it no name",
       {match("X.xml", 1, "523874"), match("Y.xml", 2, "523874"), match("Y.mem", 3)},
       {"X.raw", "Y.raw"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const Planned& p : plan(c.matches)) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// The working folder of a test: each name and the file (a number standing
// for its identity) it reaches.
IdentifyPath folderOf(const std::map<std::string, uint64_t>& files) {
  // The map is captured by value because callers pass a temporary that is gone before the function
  // is called.
  return [files](const std::string& name, FileIdentity* identity) {
    auto found = files.find(name);
    if (found == files.end()) return false;
    identity->index = found->second;
    return true;
  };
}

TEST(PlanTiles, RefusesATileThatMustNotBeWritten) {
  struct Case {
    const char* what;
    std::vector<SourceMatch> matches;
    std::map<std::string, uint64_t> folder;
    std::string message;  // empty: planned
  };
  // Only the index is ever filled in by match and folderOf, so these two differ from the sources
  // by the numbers 9 and 8.
  const FileIdentity list{0, 9}, control{0, 8};
  // Tiles are checked before sources. The .mem source here named x.raw has an empty folder map, so
  // its tile passes and the clean-up check is what refuses it.
  const Case cases[] = {
      {"nothing of that name", {match("x.mem", 1)}, {}, ""},
      {"a file of the user's that is no source", {match("x.mem", 1)}, {{"x.raw", 5}}, ""},
      {"a source of the run",
       {match("x.mem", 1), match("x.raw", 2)},
       {{"x.raw", 2}},
       "can't open file : x.raw\n"},
      {"a GSI source of a group",
       {match("x.xml", 1, "523874"), match("y.xml", 2, "523874")},
       {{"x.raw", 2}},
       "can't open file : x.raw\n"},
      {"the file list", {match("x.mem", 1)}, {{"x.raw", 9}}, "can't open file : x.raw\n"},
      {"a source that is the control file",
       {match("x.mem", 1), match("dm50.inf", 8)},
       {},
       "can't open file : d/dm50.inf\n"},
      {"a source here that the clean-up takes",
       {match("x.xml", 1, "523874"), here(match("y.RAW", 2, "523874"))},
       {},
       "can't open file : y.RAW\n"},
      {"a .mem source here named .raw", {here(match("x.raw", 1))}, {}, "can't open file : x.raw\n"},
      {"a .raw source in another folder", {match("y.raw", 1)}, {}, ""},
      {"a line feed, shown as ?", {match("a\nb.mem", 1)}, {}, "can't open file : a?b.raw\n"},
      {"a carriage return", {match("a\rb.mem", 1)}, {}, "can't open file : a?b.raw\n"},
      {"a double quote", {match("a\"b.mem", 1)}, {}, "can't open file : a\"b.raw\n"},
  };
  for (const Case& c : cases) {
    std::vector<PlannedTile> tiles;
    const RunError error = planTiles(c.matches, &list, &control, folderOf(c.folder), &tiles);
    EXPECT_EQ(error.message(), c.message) << c.what;
  }
  // Without a file list, a file of that identity is no one's.
  std::vector<PlannedTile> tiles;
  // A null list must be skipped, not compared; the file behind x.raw is not source 1 either, so it
  // may be replaced.
  EXPECT_FALSE(planTiles({match("x.mem", 1)}, nullptr, nullptr, folderOf({{"x.raw", 0}}), &tiles));
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].tileName, "x.raw");
}

}  // namespace
