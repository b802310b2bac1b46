#include "neighbourhood_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/wildcard.h"

namespace {

// A secondary mesh as a place on one grid over all primary meshes: row from
// the south, column from the west.
struct Place {
  int row, column;
  bool operator<(const Place& o) const { return row != o.row ? row < o.row : column < o.column; }
  bool operator==(const Place& o) const { return row == o.row && column == o.column; }
};

Place placeOf(int primary, int row, int column) {
  return Place{primary / 100 * 8 + row, primary % 100 * 8 + column};
}

// The secondary meshes of the nine primary meshes around `mesh` whose file
// names (made by `nameOf`, in folder N's text "...\N\") a list line matches.
std::vector<Place> matchesOf(const std::string& line, const std::string& folderText, int mesh,
                             std::string (*nameOf)(int, int, int)) {
  std::vector<Place> found;
  for (int n : {mesh - 101, mesh - 100, mesh - 99, mesh - 1, mesh, mesh + 1, mesh + 99, mesh + 100,
                mesh + 101}) {
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const std::string path = folderText + nameOf(n, row, column);
        const size_t slash = path.rfind('\\');
        if (line.compare(0, slash + 1, path, 0, slash + 1) == 0 &&
            matchesWildcard(std::string_view(line).substr(slash + 1), path.substr(slash + 1)))
          found.push_back(placeOf(n, row, column));
      }
    }
  }
  return found;
}

std::string memName(int n, int row, int column) {
  return "\\" + std::to_string(n) + "\\" + std::to_string(n) + std::to_string(row) +
         std::to_string(column) + ".mem";
}

// The lines the data set's own description gives for D:\data and 5339.
TEST(FileListLines, LinesOfTheDescription) {
  const std::vector<std::string> lines = fileListLines(R"(D:\data)", 5339);
  ASSERT_EQ(lines.size(), 49u);
  const std::pair<int, const char*> known[] = {
      {1, R"(D:\data\5339\5339*.mem)"},   {2, R"(D:\data\5338\5338*7.mem)"},
      {3, R"(D:\data\5338\5338*6.mem)"},  {4, R"(D:\data\5338\5338*5.mem)"},
      {5, R"(D:\data\5439\54390*.mem)"},  {14, R"(D:\data\5438\543807.mem)"},
      {23, R"(D:\data\5440\544000.mem)"}, {32, R"(D:\data\5240\524070.mem)"},
      {49, R"(D:\data\5238\523855.mem)"},
  };
  for (const auto& [number, line] : known) EXPECT_EQ(lines[number - 1], line) << number;
}

// What the lines name together: the mesh's own 8 x 8 secondary meshes and a
// margin three wide on every side, 14 x 14, each once; the mesh first, then
// the edge neighbours west, north, east and south a row or column a line,
// then the corners north-west, north-east, south-east and south-west a mesh a
// line, nearest to the mesh first, row outside column.
TEST(FileListLines, TheMeshAndAMarginThreeWideEachOnceNearestFirst) {
  const int mesh = 5339;
  const Place own = placeOf(mesh, 0, 0);
  const std::vector<std::string> lines = fileListLines(R"(D:\data)", mesh);
  // Which way each group lies from the mesh: rows (+1 north) and columns (+1 east).
  const int groupWay[9][2] = {{0, 0},  {0, -1}, {1, 0},  {0, 1},  {-1, 0},
                              {1, -1}, {1, 1},  {-1, 1}, {-1, -1}};
  std::map<Place, int> named;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i);
    const int group = n == 0 ? 0 : n < 13 ? 1 + (n - 1) / 3 : 5 + (n - 13) / 9;
    const int within = n == 0 ? 0 : n < 13 ? (n - 1) % 3 : (n - 13) % 9;
    const std::vector<Place> found = matchesOf(lines[i], R"(D:\data)", mesh, memName);
    EXPECT_EQ(found.size(), group == 0 ? 64u : group < 5 ? 8u : 1u) << lines[i];
    for (const Place& p : found) {
      ++named[p];
      // Steps beyond the mesh's own rows or columns, 0 within them.
      const int north = p.row - (own.row + 7), south = own.row - p.row;
      const int east = p.column - (own.column + 7), west = own.column - p.column;
      const int rowWay = north > 0 ? 1 : south > 0 ? -1 : 0;
      const int columnWay = east > 0 ? 1 : west > 0 ? -1 : 0;
      EXPECT_EQ(rowWay, groupWay[group][0]) << lines[i];
      EXPECT_EQ(columnWay, groupWay[group][1]) << lines[i];
      const int rowSteps = std::max({north, south, 0}), columnSteps = std::max({east, west, 0});
      if (group >= 1 && group <= 4) {
        EXPECT_EQ(std::max(rowSteps, columnSteps), 1 + within) << lines[i];
      }
      if (group >= 5) {
        EXPECT_EQ(rowSteps, 1 + within / 3) << lines[i];
        EXPECT_EQ(columnSteps, 1 + within % 3) << lines[i];
      }
    }
  }
  EXPECT_EQ(named.size(), 196u);
  for (const auto& [place, times] : named) {
    EXPECT_EQ(times, 1);
    EXPECT_TRUE(place.row >= own.row - 3 && place.row <= own.row + 10);
    EXPECT_TRUE(place.column >= own.column - 3 && place.column <= own.column + 10);
  }
}

TEST(FileListLines, FolderTextOfAnyLengthIsTakenWhole) {
  const std::string folder(300, 'x');
  for (const std::string& line : fileListLines(folder, 5339))
    EXPECT_EQ(line.compare(0, 301, folder + "\\"), 0) << line;
}

std::string secondaryXml(int n, int row, int column) {
  return "\\FG-GML-" + std::to_string(n) + "-" + std::to_string(row) + std::to_string(column) +
         "-DEM10B-20161001.xml";
}

std::string tertiaryXml(int n, int row, int column) {
  return "\\FG-GML-" + std::to_string(n) + "-" + std::to_string(row) + std::to_string(column) +
         "-37-DEM5A-20161001.xml";
}

std::string secondaryZip(int n, int row, int column) {
  return "\\FG-GML-" + std::to_string(n) + "-" + std::to_string(row) + std::to_string(column) +
         "-DEM5A.zip";
}

// A folder of GSI downloads, every file side by side: each .mem line becomes
// a line for the extracted .xml files and one for the zips, which name the
// same secondary meshes.
TEST(DownloadListLines, TheSameMeshesAsTheMemLinesForXmlFilesThenZips) {
  const std::vector<std::string> memLines = fileListLines(R"(D:\data)", 5339);
  const std::vector<std::string> lines = downloadListLines(R"(D:\gsi)", 5339);
  ASSERT_EQ(lines.size(), 98u);
  EXPECT_EQ(lines[0], R"(D:\gsi\FG-GML-5339-*.xml)");
  EXPECT_EQ(lines[3], R"(D:\gsi\FG-GML-5338-?7*.zip)");
  EXPECT_EQ(lines[8], R"(D:\gsi\FG-GML-5439-0?*.xml)");
  EXPECT_EQ(lines[27], R"(D:\gsi\FG-GML-5438-07*.zip)");
  EXPECT_EQ(lines[97], R"(D:\gsi\FG-GML-5238-55*.zip)");
  for (size_t i = 0; i < memLines.size(); ++i) {
    const std::vector<Place> mem = matchesOf(memLines[i], R"(D:\data)", 5339, memName);
    EXPECT_EQ(matchesOf(lines[2 * i], R"(D:\gsi)", 5339, secondaryXml), mem) << lines[2 * i];
    EXPECT_EQ(matchesOf(lines[2 * i], R"(D:\gsi)", 5339, tertiaryXml), mem) << lines[2 * i];
    EXPECT_EQ(matchesOf(lines[2 * i + 1], R"(D:\gsi)", 5339, secondaryZip), mem)
        << lines[2 * i + 1];
  }
}

TEST(ListLines, FolderTextAsItIsAndMeshNumbersByPlainArithmetic) {
  const auto mem = fileListLines, gsi = downloadListLines;
  struct Case {
    decltype(mem) lister;
    std::string folder;
    int mesh;
    size_t line;  // 0-based
    std::string expected;
  };
  const Case cases[] = {
      // A trailing backslash stays, doubling the separator.
      {mem, R"(D:\data\)", 5339, 0, R"(D:\data\\5339\5339*.mem)"},
      {gsi, R"(D:\gsi\)", 5339, 0, R"(D:\gsi\\FG-GML-5339-*.xml)"},
      // An empty folder text names the root folder.
      {mem, "", 5339, 0, R"(\5339\5339*.mem)"},
      {gsi, "", 5339, 97, R"(\FG-GML-5238-55*.zip)"},
      {mem, "a b/c", 5339, 4, R"(a b/c\5439\54390*.mem)"},
      // Neighbour numbers come from plain arithmetic, with no leading zeros
      // in folder names; GSI names always have four digits or more, though
      // no mesh of Japan needs the padding.
      {mem, "d", 1001, 48, R"(d\900\90055.mem)"},
      {mem, "d", 1001, 1, R"(d\1000\1000*7.mem)"},
      {mem, "d", 9999, 22, R"(d\10100\1010000.mem)"},
      {gsi, "d", 999, 0, R"(d\FG-GML-0999-*.xml)"},
      {gsi, "d", 999, 96, R"(d\FG-GML-0898-55*.xml)"},
      {gsi, "d", 9999, 44, R"(d\FG-GML-10100-00*.xml)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = c.lister(c.folder, c.mesh);
    ASSERT_EQ(lines.size(), c.lister == mem ? 49u : 98u);
    EXPECT_EQ(lines[c.line], c.expected) << c.folder << " " << c.mesh;
  }
}

TEST(WriteFileList, EveryLineEndsWithItsLineEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::vector<std::string> lines = fileListLines(R"(D:\data)", 5339);
  ASSERT_TRUE(writeFileList(file, lines));
  std::rewind(file);
  std::string text;
  for (int c; (c = std::getc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
