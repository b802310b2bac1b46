/*
 * Puts files of several lengths, a folder and a missing name before both readers, which must agree
 * on each. Only the 24-byte file may be accepted; its content is then compared, as raw bytes and
 * as one sample joined low byte first.
 */
#include "tile_readback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A tile of 3 lines of 4 cells: 24 bytes.
SourceSection tileNamed(const std::string& path) {
  SourceSection s;
  s.sourceFile = path;
  s.numOfLines = 3;
  s.numOfCellsPerLine = 4;
  return s;
}

std::string bytesOf(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(i * 7 + 1));
  return bytes;
}

TEST(ReadTileBack, OnlyAFileOfExactlyTheDeclaredSize) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "read_tile";
  // Clears what an aborted run may have left, so that missing.raw is truly missing.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "a folder.raw");
  struct Case {
    const char* name;
    size_t size;  // written bytes; 0 for none written
    bool read;
  };
  const Case cases[] = {
      {"exact.raw", 24, true},    {"one short.raw", 23, false}, {"one more.raw", 25, false},
      {"twice.raw", 48, false},   {"empty.raw", 0, false},      {"missing.raw", 0, false},
      {"a folder.raw", 0, false},
  };
  for (const Case& c : cases) {
    const std::string path = (folder / c.name).string();
    // Size 0 stands for three cases: only empty.raw is created here, the folder exists already and
    // missing.raw stays absent.
    if (c.size > 0 || std::string(c.name) == "empty.raw") {
      std::FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      const std::string bytes = bytesOf(c.size);
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    std::vector<unsigned char> read;
    EXPECT_EQ(readTileBack(tileNamed(path), &read), c.read) << c.name;
    std::vector<int16_t> samples;
    EXPECT_EQ(readTileSamples(tileNamed(path), &samples), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(std::string(read.begin(), read.end()), bytesOf(24)) << c.name;
      ASSERT_EQ(samples.size(), 12u);
      // Bytes 2 and 3 are 15 and 22, so the sample is 22 * 256 + 15 = 5647.
      EXPECT_EQ(samples[1], static_cast<int16_t>(bytesOf(24)[2] | bytesOf(24)[3] << 8));
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
