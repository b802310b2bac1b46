#include "neighbourhood_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The mesh 5339 with a margin from 5338 (west), 5439 (north), 5340 (east),
// 5239 (south), 5438 (north-west), 5440 (north-east), 5240 (south-east) and
// 5238 (south-west).
const std::vector<std::string> kMesh5339 = {
    R"(D:\data\5339\5339*.mem)",
    R"(D:\data\5338\5338*7.mem)", R"(D:\data\5338\5338*6.mem)", R"(D:\data\5338\5338*5.mem)",
    R"(D:\data\5439\54390*.mem)", R"(D:\data\5439\54391*.mem)", R"(D:\data\5439\54392*.mem)",
    R"(D:\data\5340\5340*0.mem)", R"(D:\data\5340\5340*1.mem)", R"(D:\data\5340\5340*2.mem)",
    R"(D:\data\5239\52397*.mem)", R"(D:\data\5239\52396*.mem)", R"(D:\data\5239\52395*.mem)",
    R"(D:\data\5438\543807.mem)", R"(D:\data\5438\543806.mem)", R"(D:\data\5438\543805.mem)",
    R"(D:\data\5438\543817.mem)", R"(D:\data\5438\543816.mem)", R"(D:\data\5438\543815.mem)",
    R"(D:\data\5438\543827.mem)", R"(D:\data\5438\543826.mem)", R"(D:\data\5438\543825.mem)",
    R"(D:\data\5440\544000.mem)", R"(D:\data\5440\544001.mem)", R"(D:\data\5440\544002.mem)",
    R"(D:\data\5440\544010.mem)", R"(D:\data\5440\544011.mem)", R"(D:\data\5440\544012.mem)",
    R"(D:\data\5440\544020.mem)", R"(D:\data\5440\544021.mem)", R"(D:\data\5440\544022.mem)",
    R"(D:\data\5240\524070.mem)", R"(D:\data\5240\524071.mem)", R"(D:\data\5240\524072.mem)",
    R"(D:\data\5240\524060.mem)", R"(D:\data\5240\524061.mem)", R"(D:\data\5240\524062.mem)",
    R"(D:\data\5240\524050.mem)", R"(D:\data\5240\524051.mem)", R"(D:\data\5240\524052.mem)",
    R"(D:\data\5238\523877.mem)", R"(D:\data\5238\523876.mem)", R"(D:\data\5238\523875.mem)",
    R"(D:\data\5238\523867.mem)", R"(D:\data\5238\523866.mem)", R"(D:\data\5238\523865.mem)",
    R"(D:\data\5238\523857.mem)", R"(D:\data\5238\523856.mem)", R"(D:\data\5238\523855.mem)",
};

TEST(FileListLines, MeshAndItsMarginInOrder) {
  EXPECT_EQ(fileListLines(R"(D:\data)", 5339), kMesh5339);
}

TEST(FileListLines, FolderTextAndNumbersAsTheyAre) {
  struct Case {
    std::string folder;
    int mesh;
    size_t line;  // 0-based
    std::string expected;
  };
  const Case cases[] = {
      // A trailing backslash stays, doubling the separator.
      {R"(D:\data\)", 5339, 0, R"(D:\data\\5339\5339*.mem)"},
      // An empty folder text names the root folder.
      {"", 5339, 0, R"(\5339\5339*.mem)"},
      {"a b/c", 5339, 4, R"(a b/c\5439\54390*.mem)"},
      // Neighbour numbers come from plain arithmetic, with no leading zeros.
      {"d", 1001, 48, R"(d\900\90055.mem)"},
      {"d", 1001, 1, R"(d\1000\1000*7.mem)"},
      {"d", 9999, 22, R"(d\10100\1010000.mem)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = fileListLines(c.folder, c.mesh);
    ASSERT_EQ(lines.size(), 49u);
    EXPECT_EQ(lines[c.line], c.expected) << c.folder << " " << c.mesh;
  }
}

TEST(FileListLines, FolderTextOfAnyLengthIsTakenWhole) {
  const std::string folder(300, 'x');
  for (const std::string& line : fileListLines(folder, 5339))
    EXPECT_EQ(line.compare(0, 301, folder + "\\"), 0) << line;
}

TEST(WriteFileList, EveryLineEndsWithItsLineEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(writeFileList(file, R"(D:\data)", 5339));
  std::rewind(file);
  std::string text;
  for (int c; (c = std::getc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  std::string expected;
  for (const std::string& line : kMesh5339) expected += line + "\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
