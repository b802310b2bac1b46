#include "source_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gsi/dem_file_testing.h"
#include "gsi/dem_head.h"
#include "gsi/dem_piece.h"
#include "tools/mem_record.h"

namespace {

TEST(WidenBounds, EachBoundOnItsOwn) {
  DestinationBounds b;
  widenBounds(b, Edges{36, 35, 139, 140});
  EXPECT_EQ(b.north, 36);
  EXPECT_EQ(b.south, 35);
  EXPECT_EQ(b.west, 139);
  EXPECT_EQ(b.east, 140);
  widenBounds(b, Edges{35.5, 35.2, 139.1, 140.5});  // further east only
  EXPECT_EQ(b.north, 36);
  EXPECT_EQ(b.south, 35);
  EXPECT_EQ(b.west, 139);
  EXPECT_EQ(b.east, 140.5);
}

TEST(ThreadsForWork, TheRowsOfTheBenchmark) {
  // Each row's work and the threads that ran it fastest there (or within a
  // few percent of the fastest).
  struct Row {
    const char* what;
    uint64_t work;
    int threads;
  };
  const Row rows[] = {
      {"one .mem file", 211403, 1},
      {"196 .mem files", 196 * uint64_t{211403}, 2},
      {"16 DEM10B files", 16 * uint64_t{15109589}, 5},
      {"16 DEM10B zips", 16 * 2 * uint64_t{15109589 + 1886084}, 8},
      {"a zip of 100 DEM5A members", 100 * 2 * uint64_t{609477 + 33352}, 4},
      {"a 1 m group", 100 * 2 * uint64_t{15189478 + 441798} + 15109589, 19},
      {"nothing", 0, 1},
  };
  for (const Row& row : rows) EXPECT_EQ(threadsForWork(row.work), row.threads) << row.what;
}

// A working folder of its own for each test, the converter's current folder
// while the test runs.
class ConvertPlannedTile : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("kavrolt-conversion-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    ASSERT_TRUE(controlFile_.open());
  }
  void TearDown() override {
    controlFile_.close();
    std::filesystem::current_path(before_);
    std::filesystem::remove_all(folder_);
  }
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The message of converting one source, of this kind, into `tileName`.
  // `between` runs after the look, before the conversion.
  std::string convert(
      const std::string& path, SourceKind kind, const std::string& tileName, int thinout = 1,
      const std::function<void()>& between = [] {}) {
    SourceMatch match;
    match.path = path;
    match.foundName = path;
    match.kind = kind;
    identifyPath(path, &match.identity);
    // The head, as the look reads it.
    if (kind != SourceKind::kMem) {
      ScopedFile file = openSourceFile(path);
      DemPieceReader reader;
      DemFault fault;
      if (file)
        readDemHead(reader, file.get(), kind == SourceKind::kZip, path, &match.head, &fault);
    }
    between();
    // Not held open since its look: opened again, as a run's later sources are.
    std::vector<ScopedFile> files(1);
    ConversionRun run;
    DestinationBounds bounds;
    run.thinout = thinout;
    const std::vector<SourceMatch> matches = {match};
    LookedAtSources sources(matches, files);
    return convertPlannedTiles(run, bounds, controlFile_, matches, {PlannedTile{{0}, tileName}},
                               sources,
                               [](const SourceSection&, const TileInMemory&) { return RunError(); })
        .message();
  }

  // The look of each source, as the run makes it (its head and length), and
  // none held open.
  static std::vector<SourceMatch> lookedAt(const std::vector<std::string>& paths) {
    std::vector<SourceMatch> matches;
    for (const std::string& path : paths) {
      SourceMatch match;
      match.path = match.foundName = path;
      const bool zip = path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0;
      match.kind = zip ? SourceKind::kZip : SourceKind::kGml;
      OpenedFile opened;
      ScopedFile file = openSourceFile(path, &opened);
      EXPECT_TRUE(file) << path;
      match.identity = opened.identity;
      match.length = opened.length;
      DemPieceReader reader;
      DemFault fault;
      EXPECT_TRUE(readDemHead(reader, file.get(), zip, path, &match.head, &fault)) << path;
      matches.push_back(std::move(match));
    }
    return matches;
  }

  // The control file's sections and every tile of a run of these tiles on
  // `jobs` threads within `budget` bytes.
  std::string convertAll(const std::vector<SourceMatch>& matches,
                         const std::vector<PlannedTile>& tiles, int jobs, uint64_t budget,
                         uint64_t leanMemberBytes = kLeanMemberBytes) {
    EXPECT_TRUE(controlFile_.open());
    std::vector<ScopedFile> files(matches.size());
    ConversionRun run;
    run.jobs = jobs;
    run.decodeBudget = budget;
    run.leanMemberBytes = leanMemberBytes;
    LookedAtSources sources(matches, files);
    DestinationBounds bounds;
    std::string result =
        convertPlannedTiles(run, bounds, controlFile_, matches, tiles, sources,
                            [](const SourceSection&, const TileInMemory&) { return RunError(); })
            .message();
    controlFile_.close();
    std::ifstream inf("dm50.inf", std::ios::binary);
    result += std::string(std::istreambuf_iterator<char>(inf), {});
    for (const PlannedTile& tile : tiles) {
      std::ifstream raw(tile.tileName, std::ios::binary);
      result += tile.tileName + ":" + std::string(std::istreambuf_iterator<char>(raw), {});
      std::filesystem::remove(tile.tileName);
    }
    return result;
  }

  std::filesystem::path before_, folder_;
  ResampleControlFile controlFile_;
};

TEST_F(ConvertPlannedTile, UnitsThatWaitForTheBudgetGiveTheFilesOfOneThread) {
  // Lone GML files, zips of tertiary members, and a group of a 10 m file
  // with 5 m pieces, one a zip's: every unit above a budget of a byte, so
  // that each waits until the one before it is written, and above half of
  // a budget that lets two run at once; and a budget that holds one member
  // read whole, the others beside it read piece by piece.
  std::vector<ZipMember> members;
  for (const char* code : {"52387400", "52387411", "52387455", "52387499"})
    members.push_back(demFile(code, "DEM5A"));
  write("a.zip", zipArchiveOf(members));
  write("b.xml", demFile("52387500", "DEM5A").data);
  write("c.xml", demFile("523876", "DEM10B").data);
  write("d.xml", demFile("52387611", "DEM5A").data);
  write("e.zip", zipArchiveOf({demFile("52387622", "DEM5A"), demFile("52387623", "DEM5A")}));
  write("f.zip", zipArchiveOf({demFile("523877", "DEM10B")}));
  const std::vector<SourceMatch> matches =
      lookedAt({"a.zip", "b.xml", "c.xml", "d.xml", "e.zip", "f.zip"});
  const std::vector<PlannedTile> tiles = {
      {{0}, "a.raw"}, {{1}, "b.raw"}, {{2, 3, 4}, "c.raw"}, {{5}, "f.raw"}};
  const std::string one = convertAll(matches, tiles, 1, kDecodeBudgetBytes);
  EXPECT_NE(one.find("c.raw:"), std::string::npos);
  EXPECT_EQ(one.find("invalid"), std::string::npos) << one.substr(0, 200);
  const std::pair<int, uint64_t> runs[] = {
      {2, 1}, {4, 1}, {4, matches[1].length * 2}, {8, kDecodeBudgetBytes}};
  for (const auto& [jobs, budget] : runs) {
    SCOPED_TRACE(std::to_string(jobs) + " threads, budget " + std::to_string(budget));
    EXPECT_TRUE(convertAll(matches, tiles, jobs, budget) == one);
  }
  uint64_t largestMember = 0;
  for (const SourceMatch& match : matches)
    for (const DemPiece& piece : match.head.pieces)
      largestMember = std::max(largestMember, piece.memberBytes);
  EXPECT_TRUE(convertAll(matches, tiles, 4, largestMember + 1, 0) == one);
}

TEST_F(ConvertPlannedTile, RefusesWhatCannotBeConverted) {
  write("short.mem", "533945");
  write("a.xml", demFile("52387400", "DEM5A").data);
  write("b\x1b.zip", "");
  std::filesystem::create_directory("folder.raw");
  struct Case {
    const char* what;
    std::string path;
    SourceKind kind;
    std::string tileName;
    int thinout;
    std::string message;
  };
  const Case cases[] = {
      {"a source that has gone", "gone.mem", SourceKind::kMem, "gone.raw", 1,
       "can't open file : gone.mem\n"},
      {"a .mem source cut short", "short.mem", SourceKind::kMem, "short.raw", 1,
       "invalid mem file : short.mem (line 1)\n"},
      {"a zip that is none, its name's control byte shown", "b\x1b.zip", SourceKind::kZip, "b.raw",
       1, "invalid zip file : b?.zip (no central directory)\n"},
      {"a grid of 150 rows at the step 200", "a.xml", SourceKind::kGml, "a.raw", 200,
       "invalid dem file : a.xml (grid smaller than the thinning step)\n"},
      {"a tile that cannot be created", "a.xml", SourceKind::kGml, "folder.raw", 1,
       "can't open file : folder.raw\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(convert(c.path, c.kind, c.tileName, c.thinout), c.message) << c.what;
  EXPECT_TRUE(convert("a.xml", SourceKind::kGml, "a.raw").empty());
  EXPECT_EQ(std::filesystem::file_size("a.raw"), 2u * 225 * 150);
}

// The source read is the file the look opened: another file put in its
// place in between (here: the held file is another mesh's) stops the run.
TEST_F(ConvertPlannedTile, RefusesASourceChangedSinceItsLook) {
  write("a.xml", demFile("52387400", "DEM5A").data);
  write("b.xml", demFile("52387401", "DEM5A").data);
  SourceMatch match;
  match.path = match.foundName = "a.xml";
  match.kind = SourceKind::kGml;
  identifyPath("a.xml", &match.identity);
  DemPieceReader reader;
  DemFault fault;
  std::vector<ScopedFile> files;
  files.push_back(openSourceFile("a.xml"));
  ASSERT_TRUE(readDemHead(reader, files[0].get(), false, "a.xml", &match.head, &fault));
  files[0] = openSourceFile("b.xml");
  ConversionRun run;
  DestinationBounds bounds;
  const std::vector<SourceMatch> matches = {match};
  LookedAtSources sources(matches, files);
  EXPECT_EQ(
      convertPlannedTiles(run, bounds, controlFile_, matches, {PlannedTile{{0}, "a.raw"}}, sources,
                          [](const SourceSection&, const TileInMemory&) { return RunError(); })
          .message(),
      "invalid dem file : a.xml (changed since it was first read)\n");
  EXPECT_FALSE(std::filesystem::exists("a.raw"));
}

// A source past those held open since the look is opened again by its name,
// and a file put in its place in between (a rename over it, bytes for
// bytes the same) is refused, in the form of its kind.
TEST_F(ConvertPlannedTile, RefusesASourceReopenedThatIsAnotherFileSinceItsLook) {
  Mesh mesh;
  ASSERT_TRUE(parseMesh("533945", &mesh));
  const ZipMember dem = demFile("52387400", "DEM5A");
  struct Case {
    std::string path;
    SourceKind kind;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"a.mem", SourceKind::kMem, memFileText(mesh, syntheticElevationTenths),
       "invalid mem file : a.mem (changed since it was first read)\n"},
      {"a.xml", SourceKind::kGml, dem.data,
       "invalid dem file : a.xml (changed since it was first read)\n"},
      {"a.zip", SourceKind::kZip, zipArchiveOf({dem}),
       "invalid zip file : a.zip (changed since it was first read)\n"},
  };
  for (const Case& c : cases) {
    write(c.path, c.bytes);
    EXPECT_EQ(convert(c.path, c.kind, "a.raw"), "") << c.path;  // the same file converts
    std::filesystem::remove("a.raw");
    EXPECT_EQ(convert(c.path, c.kind, "a.raw", 1,
                      [&] {
                        write("new", c.bytes);
                        std::filesystem::rename("new", c.path);
                      }),
              c.message);
    EXPECT_FALSE(std::filesystem::exists("a.raw")) << c.path;
  }
}

// A zip held open since its look but written again in between, in the
// same file: members beyond those looked at are no members of the tile
// looked at, even where the first ones are the same.
TEST_F(ConvertPlannedTile, RefusesAZipWhoseMembersAreNotThoseLookedAt) {
  const ZipMember first = demFile("52387400", "DEM5A"), second = demFile("52387401", "DEM5A"),
                  third = demFile("52387402", "DEM5A");
  const std::vector<ZipMember> looked = {first, second};
  const std::vector<ZipMember> read[] = {{first, second, third}, {first}, {second, first}};
  for (const std::vector<ZipMember>& members : read) {
    write("a.zip", zipArchiveOf(looked));
    EXPECT_EQ(convert("a.zip", SourceKind::kZip, "a.raw", 1,
                      [&] { write("a.zip", zipArchiveOf(members)); }),
              "invalid zip file : a.zip (changed since it was first read)\n")
        << members.size() << " members";
    EXPECT_FALSE(std::filesystem::exists("a.raw"));
  }
}

TEST_F(ConvertPlannedTile, RefusesAControlFileThatLostItsSection) {
  write("a.xml", demFile("52387400", "DEM5A").data);
  controlFile_.close();
  EXPECT_EQ(convert("a.xml", SourceKind::kGml, "a.raw"), "can't write file : dm50.inf\n");
  EXPECT_FALSE(std::filesystem::exists("a.raw"));
}

}  // namespace
