/*
 * Feeds made-up directory entries and names to the three functions, with no folder on disk needed.
 * The entry lists mix files and folders, so that each layout is seen to ignore the other kind. The
 * table of names covers both accepted spellings and near misses in the prefix, digits, dash and
 * extension.
 */
#include "data_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MeshFolders, FoldersAboveOneThousandInTheOrderFound) {
  const std::vector<FoundEntry> entries = {
      {".", true},   {"..", true},  {"5340", true}, {"5341", false}, {"1000", true},
      {"abc", true}, {"999", true}, {"5339", true}, {"1001", true},
  };
  // 5340 before 5339 shows that nothing is sorted. "5341" is a file, "1000" falls just short of
  // the limit, and "abc" reads as 0.
  EXPECT_EQ(meshFolders(entries), (std::vector<int>{5340, 5339, 1001}));
}

TEST(GsiFileMesh, NamesOfTheDownloadService) {
  struct Case {
    const char* name;
    int mesh;  // -1: no GSI file
  };
  // "FG-GML-0999-.xml" has the least length accepted, 16 characters; "FG-GML-5339.xml" has 15. In
  // "FG-GML-53390-45.xml" a fifth digit stands where the dash must be.
  const Case cases[] = {
      {"FG-GML-5339-45-DEM10B-20161001.xml", 5339},
      {"FG-GML-5339-45-DEM5A.zip", 5339},
      {"FG-GML-5238-74-00-DEM5A-20161001.xml", 5238},
      {"fg-gml-6848-00-dem10b.ZIP", 6848},
      {"Fg-GmL-3036-77.XmL", 3036},
      {"FG-GML-0999-.xml", 999},
      {"FG-GML-5339-45-DEM10B-20161001.tif", -1},
      {"FG-GML-5339-45-DEM10B.xml.txt", -1},
      {"FG-GML-5339.xml", -1},
      {"FG-GML-533-45-DEM10B.xml", -1},
      {"FG-GML-53390-45.xml", -1},
      {"FG-GML-53a9-45.xml", -1},
      // A blank among the mesh digits, which a reading as atoi does would skip.
      {"FG-GML-53 9-45-DEM10B.xml", -1},
      {"FG-GML- 539-45-DEM10B.xml", -1},
      {"FG-GML-+539-45-DEM10B.xml", -1},
      {"FG_GML-5339-45.xml", -1},
      {"xFG-GML-5339-45.xml", -1},
      {"FG-GML-5339-xml", -1},
      {"FG-GML-5339-.xm", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    // A refused name leaves mesh untouched, so the -1 survives and one comparison covers both
    // outcomes.
    int mesh = -1;
    gsiFileMesh(c.name, &mesh);
    EXPECT_EQ(mesh, c.mesh) << c.name;
  }
}

TEST(DownloadMeshes, EachMeshOnceAscendingFilesOnly) {
  const std::vector<FoundEntry> entries = {
      {"FG-GML-5440-00-DEM10B-20161001.xml", false},
      {"FG-GML-5339-77-DEM5A.zip", false},
      {"notes.txt", false},
      {"FG-GML-5340-70-DEM10B.zip", false},
      {"FG-GML-5339-77-05-DEM5A-20161001.xml", false},
      {"FG-GML-5339-76-DEM10B.tif", false},
      {"FG-GML-5441-00-DEM10B.zip", true},  // a folder, whatever its name
      {"..", true},
  };
  // 5339 comes from two files listed after 5440, yet stands once and first.
  EXPECT_EQ(downloadMeshes(entries), (std::vector<int>{5339, 5340, 5440}));
}

}  // namespace
