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

  std::filesystem::path before_, folder_;
  ResampleControlFile controlFile_;
};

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
