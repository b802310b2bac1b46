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

// The same neighbourhood in a folder of GSI downloads: each entry for the
// extracted files, then for the zips.
const std::vector<std::string> kDownloads5339 = {
    R"(D:\gsi\FG-GML-5339-*.xml)", R"(D:\gsi\FG-GML-5339-*.zip)",
    R"(D:\gsi\FG-GML-5338-?7*.xml)", R"(D:\gsi\FG-GML-5338-?7*.zip)",
    R"(D:\gsi\FG-GML-5338-?6*.xml)", R"(D:\gsi\FG-GML-5338-?6*.zip)",
    R"(D:\gsi\FG-GML-5338-?5*.xml)", R"(D:\gsi\FG-GML-5338-?5*.zip)",
    R"(D:\gsi\FG-GML-5439-0?*.xml)", R"(D:\gsi\FG-GML-5439-0?*.zip)",
    R"(D:\gsi\FG-GML-5439-1?*.xml)", R"(D:\gsi\FG-GML-5439-1?*.zip)",
    R"(D:\gsi\FG-GML-5439-2?*.xml)", R"(D:\gsi\FG-GML-5439-2?*.zip)",
    R"(D:\gsi\FG-GML-5340-?0*.xml)", R"(D:\gsi\FG-GML-5340-?0*.zip)",
    R"(D:\gsi\FG-GML-5340-?1*.xml)", R"(D:\gsi\FG-GML-5340-?1*.zip)",
    R"(D:\gsi\FG-GML-5340-?2*.xml)", R"(D:\gsi\FG-GML-5340-?2*.zip)",
    R"(D:\gsi\FG-GML-5239-7?*.xml)", R"(D:\gsi\FG-GML-5239-7?*.zip)",
    R"(D:\gsi\FG-GML-5239-6?*.xml)", R"(D:\gsi\FG-GML-5239-6?*.zip)",
    R"(D:\gsi\FG-GML-5239-5?*.xml)", R"(D:\gsi\FG-GML-5239-5?*.zip)",
    R"(D:\gsi\FG-GML-5438-07*.xml)", R"(D:\gsi\FG-GML-5438-07*.zip)",
    R"(D:\gsi\FG-GML-5438-06*.xml)", R"(D:\gsi\FG-GML-5438-06*.zip)",
    R"(D:\gsi\FG-GML-5438-05*.xml)", R"(D:\gsi\FG-GML-5438-05*.zip)",
    R"(D:\gsi\FG-GML-5438-17*.xml)", R"(D:\gsi\FG-GML-5438-17*.zip)",
    R"(D:\gsi\FG-GML-5438-16*.xml)", R"(D:\gsi\FG-GML-5438-16*.zip)",
    R"(D:\gsi\FG-GML-5438-15*.xml)", R"(D:\gsi\FG-GML-5438-15*.zip)",
    R"(D:\gsi\FG-GML-5438-27*.xml)", R"(D:\gsi\FG-GML-5438-27*.zip)",
    R"(D:\gsi\FG-GML-5438-26*.xml)", R"(D:\gsi\FG-GML-5438-26*.zip)",
    R"(D:\gsi\FG-GML-5438-25*.xml)", R"(D:\gsi\FG-GML-5438-25*.zip)",
    R"(D:\gsi\FG-GML-5440-00*.xml)", R"(D:\gsi\FG-GML-5440-00*.zip)",
    R"(D:\gsi\FG-GML-5440-01*.xml)", R"(D:\gsi\FG-GML-5440-01*.zip)",
    R"(D:\gsi\FG-GML-5440-02*.xml)", R"(D:\gsi\FG-GML-5440-02*.zip)",
    R"(D:\gsi\FG-GML-5440-10*.xml)", R"(D:\gsi\FG-GML-5440-10*.zip)",
    R"(D:\gsi\FG-GML-5440-11*.xml)", R"(D:\gsi\FG-GML-5440-11*.zip)",
    R"(D:\gsi\FG-GML-5440-12*.xml)", R"(D:\gsi\FG-GML-5440-12*.zip)",
    R"(D:\gsi\FG-GML-5440-20*.xml)", R"(D:\gsi\FG-GML-5440-20*.zip)",
    R"(D:\gsi\FG-GML-5440-21*.xml)", R"(D:\gsi\FG-GML-5440-21*.zip)",
    R"(D:\gsi\FG-GML-5440-22*.xml)", R"(D:\gsi\FG-GML-5440-22*.zip)",
    R"(D:\gsi\FG-GML-5240-70*.xml)", R"(D:\gsi\FG-GML-5240-70*.zip)",
    R"(D:\gsi\FG-GML-5240-71*.xml)", R"(D:\gsi\FG-GML-5240-71*.zip)",
    R"(D:\gsi\FG-GML-5240-72*.xml)", R"(D:\gsi\FG-GML-5240-72*.zip)",
    R"(D:\gsi\FG-GML-5240-60*.xml)", R"(D:\gsi\FG-GML-5240-60*.zip)",
    R"(D:\gsi\FG-GML-5240-61*.xml)", R"(D:\gsi\FG-GML-5240-61*.zip)",
    R"(D:\gsi\FG-GML-5240-62*.xml)", R"(D:\gsi\FG-GML-5240-62*.zip)",
    R"(D:\gsi\FG-GML-5240-50*.xml)", R"(D:\gsi\FG-GML-5240-50*.zip)",
    R"(D:\gsi\FG-GML-5240-51*.xml)", R"(D:\gsi\FG-GML-5240-51*.zip)",
    R"(D:\gsi\FG-GML-5240-52*.xml)", R"(D:\gsi\FG-GML-5240-52*.zip)",
    R"(D:\gsi\FG-GML-5238-77*.xml)", R"(D:\gsi\FG-GML-5238-77*.zip)",
    R"(D:\gsi\FG-GML-5238-76*.xml)", R"(D:\gsi\FG-GML-5238-76*.zip)",
    R"(D:\gsi\FG-GML-5238-75*.xml)", R"(D:\gsi\FG-GML-5238-75*.zip)",
    R"(D:\gsi\FG-GML-5238-67*.xml)", R"(D:\gsi\FG-GML-5238-67*.zip)",
    R"(D:\gsi\FG-GML-5238-66*.xml)", R"(D:\gsi\FG-GML-5238-66*.zip)",
    R"(D:\gsi\FG-GML-5238-65*.xml)", R"(D:\gsi\FG-GML-5238-65*.zip)",
    R"(D:\gsi\FG-GML-5238-57*.xml)", R"(D:\gsi\FG-GML-5238-57*.zip)",
    R"(D:\gsi\FG-GML-5238-56*.xml)", R"(D:\gsi\FG-GML-5238-56*.zip)",
    R"(D:\gsi\FG-GML-5238-55*.xml)", R"(D:\gsi\FG-GML-5238-55*.zip)",
};

TEST(DownloadListLines, MeshAndItsMarginInOrder) {
  EXPECT_EQ(downloadListLines(R"(D:\gsi)", 5339), kDownloads5339);
}

TEST(DownloadListLines, FolderTextAsItIsAndMeshNumbersOfFourDigits) {
  struct Case {
    std::string folder;
    int mesh;
    size_t line;  // 0-based
    std::string expected;
  };
  const Case cases[] = {
      {R"(D:\gsi\)", 5339, 0, R"(D:\gsi\\FG-GML-5339-*.xml)"},
      {"", 5339, 97, R"(\FG-GML-5238-55*.zip)"},
      // No mesh of Japan needs the padding, but the names always have it.
      {"d", 999, 0, R"(d\FG-GML-0999-*.xml)"},
      {"d", 999, 96, R"(d\FG-GML-0898-55*.xml)"},
      {"d", 9999, 44, R"(d\FG-GML-10100-00*.xml)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = downloadListLines(c.folder, c.mesh);
    ASSERT_EQ(lines.size(), 98u);
    EXPECT_EQ(lines[c.line], c.expected) << c.folder << " " << c.mesh;
  }
}

TEST(WriteFileList, EveryLineEndsWithItsLineEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(writeFileList(file, kMesh5339));
  std::rewind(file);
  std::string text;
  for (int c; (c = std::getc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  std::string expected;
  for (const std::string& line : kMesh5339) expected += line + "\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
